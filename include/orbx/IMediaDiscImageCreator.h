#pragma once
// A creator of a disc image made of timed media (interface 106): it also tells the playing
// time of its image.
#include "orbx/IDiscImageCreator.h"

#include <cstdint>

namespace orbx {

class IMediaDiscImageCreator : public IDiscImageCreator {
public:
    // Estimated seconds of the whole image, pauses included.
    virtual double GetTotalDuration() = 0;                                   // slot 18
    // Seconds of CD audio in that many 2352-byte blocks.
    virtual double BlocksToSeconds(std::uint64_t blocks) = 0;                // slot 19

protected:
    ~IMediaDiscImageCreator() = default;
};

} // namespace orbx

#pragma once
// A creator whose image is a row of segments with pauses between them (interface 128).
#include "orbx/IDiscImageCreator.h"

#include <cstdint>

namespace orbx {

class ISegmentedDiscImageCreator : public IDiscImageCreator {
public:
    // Bytes left on a disc of capacityBlocks after the segments and extraTracks more tracks
    // with their standard gaps; negative when the disc is too small.
    virtual std::int64_t GetRemainingPayloadBytes(std::int32_t extraTracks, std::uint64_t capacityBlocks) = 0;  // slot 18
    // The pause, in seconds, of every segment that asks for the default.
    virtual void SetPauseTime(double seconds) = 0;                           // slot 19
    virtual double GetPauseTime() = 0;                                       // slot 20

protected:
    ~ISegmentedDiscImageCreator() = default;
};

} // namespace orbx

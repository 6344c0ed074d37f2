#pragma once
// The view every track offers (interface 24): attaching data and choosing the layout of the
// blocks of the track's streams. Its first 32 slots are the track's own.
#include "orbx/ITrack.h"

namespace orbx {

class IRawTrack : public ITrack {
public:
    // The second argument has no effect.
    virtual bool AttachDataEx(IReadStream* data, bool unused) = 0;                    // slot 32
    virtual bool AttachData(IReadStream* data) = 0;                                   // slot 33
    // Drops the streams; a recorded track builds them anew in the format and answers whether
    // that worked, a track made for writing waits for its data. checkSectorType makes the
    // drive verify the sector type of the blocks it reads.
    virtual bool SetSectorFormat(std::int32_t sectorFormat, bool checkSectorType) = 0;  // slot 34

protected:
    ~IRawTrack() = default;
};

} // namespace orbx

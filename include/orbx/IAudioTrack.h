#pragma once
// The view of an audio track (interface 14): attaching its samples and the audio bits of its
// control field. Its first 32 slots are the track's own.
#include "orbx/ITrack.h"

namespace orbx {

class IAudioTrack : public ITrack {
public:
    virtual bool AttachData(IReadStream* data) = 0;                                   // slot 32
    virtual bool ReservedAudio33(std::uint32_t) = 0;                                  // slot 33
    virtual bool ReservedAudio34(std::uint32_t) = 0;                                  // slot 34
    // 4 for four-channel audio, else 2.
    virtual std::int32_t GetChannelCount() = 0;                                       // slot 35
    virtual bool HasPreEmphasis() = 0;                                                // slot 36

protected:
    ~IAudioTrack() = default;
};

} // namespace orbx

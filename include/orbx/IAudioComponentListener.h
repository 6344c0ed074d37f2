#pragma once
// A listener on an audio component (the audio-CD image creator is one). ...Changing and
// ...Removing come before the change, with the new value; the others after it.
#include "orbx/IListener.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IAudioComponent;
class IAudioSegment;
class IFilterDesc;

class IAudioComponentListener : public IListener {
public:
    virtual void OnSegmentInserted(IAudioComponent* c, IAudioSegment* s, std::int32_t index) = 0;                   // slot 5
    virtual void OnSegmentLengthChanging(IAudioComponent* c, IAudioSegment* s, std::uint64_t length) = 0;          // slot 6
    virtual void OnSegmentSourceTimeChanging(IAudioComponent* c, IAudioSegment* s, FileTimeValue time) = 0;       // slot 7
    virtual void OnSegmentDurationChanging(IAudioComponent* c, IAudioSegment* s, double seconds) = 0;             // slot 8
    virtual void OnSegmentRemoving(IAudioComponent* c, IAudioSegment* s) = 0;                                     // slot 9
    virtual void OnFilterInserted(IAudioComponent* c, IAudioSegment* s, IFilterDesc* f, std::int32_t index) = 0;  // slot 10
    virtual void OnSegmentMoved(IAudioComponent* c, IAudioSegment* s, std::int32_t newIndex) = 0;                 // slot 11
    virtual void OnFilterRemoving(IAudioComponent* c, IAudioSegment* s, IFilterDesc* f) = 0;                      // slot 12
    virtual void OnSegmentPauseChanging(IAudioComponent* c, IAudioSegment* s, double seconds) = 0;                // slot 13

protected:
    ~IAudioComponentListener() = default;
};

} // namespace orbx

#pragma once
// A listener on a simple-video component (the video-CD image creator is one). ...Changing
// and ...Removing come before the change, with the new value; the others after it.
#include "orbx/IListener.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class ISimpleVideoComponent;
class ISimpleVideoSegment;
class IString;

class ISimpleVideoComponentListener : public IListener {
public:
    virtual void OnTargetTypeChanging(ISimpleVideoComponent* c, IString* type) = 0;                            // slot 5
    // Keeps OnVolumeLabelChanging in slot 7, where hosts call it; the component never calls
    // this one.
    virtual void Unused6() {}                                                                                // slot 6
    virtual void OnVolumeLabelChanging(ISimpleVideoComponent* c, IString* label) = 0;                          // slot 7
    virtual void OnSegmentLengthChanging(ISimpleVideoComponent* c, ISimpleVideoSegment* s, std::uint64_t length) = 0;  // slot 8
    virtual void OnSegmentSourceTimeChanging(ISimpleVideoComponent* c, ISimpleVideoSegment* s, FileTimeValue time) = 0;  // slot 9
    virtual void OnSegmentDurationChanging(ISimpleVideoComponent* c, ISimpleVideoSegment* s, double seconds) = 0;  // slot 10
    virtual void OnSegmentInserted(ISimpleVideoComponent* c, ISimpleVideoSegment* s, std::int32_t index) = 0;  // slot 11
    virtual void OnSegmentMoved(ISimpleVideoComponent* c, ISimpleVideoSegment* s, std::int32_t newIndex) = 0;  // slot 12
    virtual void OnSegmentRemoving(ISimpleVideoComponent* c, ISimpleVideoSegment* s) = 0;                     // slot 13

protected:
    ~ISimpleVideoComponentListener() = default;
};

} // namespace orbx

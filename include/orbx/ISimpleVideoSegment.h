#pragma once
// One segment of a video-disc project: the URL of its MPEG source and what is known of the
// source (playing time, modification time, length). Each setter tells the component's
// listeners first and stores afterwards.
#include "orbx/IInterface.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IString;

class ISimpleVideoSegment : public IInterface {
public:
    virtual IString* GetSource() = 0;                                        // slot 3, referenced
    virtual double GetDuration() = 0;                                        // slot 4, seconds
    virtual void SetDuration(double seconds) = 0;                            // slot 5
    virtual void GetSourceTime(FileTimeValue* out) = 0;                      // slot 6
    virtual void SetSourceTime(FileTimeValue time) = 0;                      // slot 7
    virtual std::uint64_t GetLength() = 0;                                   // slot 8, bytes
    virtual void SetLength(std::uint64_t length) = 0;                        // slot 9
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 10

protected:
    ~ISimpleVideoSegment() = default;
};

} // namespace orbx

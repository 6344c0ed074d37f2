#pragma once
// One track of an audio project: the URL of its source, what is known of the source
// (playing time, modification time, length of its CD audio), its pause and its filters.
// Each setter tells the component's listeners first and stores afterwards.
#include "orbx/IInterface.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IEnum;
class IFilterDesc;
class IString;

class IAudioSegment : public IInterface {
public:
    virtual IString* GetSource() = 0;                                        // slot 3, referenced
    virtual void GetSourceTime(FileTimeValue* out) = 0;                      // slot 4
    virtual void SetSourceTime(FileTimeValue time) = 0;                      // slot 5
    virtual std::uint64_t GetLength() = 0;                                   // slot 6
    virtual void SetLength(std::uint64_t length) = 0;                        // slot 7
    virtual double GetDuration() = 0;                                        // slot 8
    virtual void SetDuration(double seconds) = 0;                            // slot 9
    // Before the descriptor at index; a negative index (or one past the end) appends.
    virtual void InsertFilter(std::int32_t index, IFilterDesc* filter) = 0; // slot 10
    // Nothing when absent.
    virtual void RemoveFilter(IFilterDesc* filter) = 0;                      // slot 11
    // Keeps the segment alive; the filters must not change while it is in use.
    virtual IEnum* EnumFilters() = 0;                                        // slot 12
    // -1.0: not set.
    virtual double GetPause() = 0;                                           // slot 13
    virtual void SetPause(double seconds) = 0;                               // slot 14
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 15

protected:
    ~IAudioSegment() = default;
};

} // namespace orbx

#pragma once
// An enumerator over interface pointers. Its position moves only through Next and Reset.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IEnum : public IInterface {
public:
    // Counted by stepping from the first to the end; the position does not move.
    virtual std::int32_t GetCount() = 0;                                     // slot 3
    virtual bool HasMore() = 0;                                              // slot 4
    virtual void Reset() = 0;                                                // slot 5
    // The current element queried for interfaceNumber (referenced), or null when it does
    // not answer; the position advances either way. Null at the end.
    virtual IInterface* Next(std::int32_t interfaceNumber) = 0;             // slot 6
    // A new enumerator at the same position over the same range, which keeps the range
    // alive by itself; null when memory runs out.
    virtual IEnum* Clone() = 0;                                              // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IEnum() = default;
};

} // namespace orbx

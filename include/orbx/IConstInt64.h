#pragma once
// A boxed constant 64-bit integer, as enumerators hand out plain values.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IConstInt64 : public IInterface {
public:
    virtual std::int64_t GetValue() = 0;                                     // slot 3
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 4

protected:
    ~IConstInt64() = default;
};

} // namespace orbx

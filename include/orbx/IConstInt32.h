#pragma once
// A boxed constant integer, as enumerators hand out plain values.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IConstInt32 : public IInterface {
public:
    virtual std::int32_t GetValue() = 0;                                     // slot 3
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 4

protected:
    ~IConstInt32() = default;
};

} // namespace orbx

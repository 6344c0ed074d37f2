#pragma once
// An immutable text that carries a narrow form (in the code page its maker chose) and a
// wide form (UTF-16).
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString : public IInterface {
public:
    // Units of the wide form, not bytes of the narrow one.
    virtual std::uint32_t GetLength() = 0;                                   // slot 3
    // Both forms stay valid while the object lives.
    virtual const char* GetA() = 0;                                          // slot 4
    virtual const wchar_t* GetW() = 0;                                       // slot 5
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IString() = default;
};

} // namespace orbx

#pragma once
// One mode page as a drive answered it or as it is to be selected.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IModePage : public IInterface {
public:
    // The page bytes, writable, GetLength of them; they live as long as the object.
    virtual std::uint8_t* GetData() = 0;                                     // slot 3
    virtual std::uint32_t GetLength() = 0;                                   // slot 4
    virtual std::uint32_t GetPageCode() = 0;                                 // slot 5
    virtual std::uint32_t GetSubpage() = 0;                                  // slot 6
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 7

protected:
    ~IModePage() = default;
};

} // namespace orbx

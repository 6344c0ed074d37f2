#pragma once
// One named byte blob. Its name never changes; its data may be replaced.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IBLOBProperty : public IInterface {
public:
    // Owned by the name string.
    virtual const wchar_t* GetNameW() = 0;                                   // slot 3
    virtual IString* GetName() = 0;                                          // slot 4
    // The property's own block: valid until the data is replaced or the property destroyed.
    virtual const void* GetData() = 0;                                       // slot 5
    virtual std::uint64_t GetSize() = 0;                                     // slot 6
    // Stores a copy of the bytes. A size of 4 GiB or more, or one that cannot be allocated,
    // is refused (false) and the old data stay.
    virtual bool SetData(const void* data, std::uint64_t size) = 0;         // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IBLOBProperty() = default;
};

} // namespace orbx

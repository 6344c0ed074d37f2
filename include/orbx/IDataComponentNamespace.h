#pragma once
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IDataComponentNamespace : public IInterface {
public:
    // The name will not be handed out by this namespace.
    virtual void Reserve(IString* name) = 0;                                  // slot 3
    // A legal name, unique among all names made or reserved here, without a version
    // suffix (one reference), or null.
    virtual IString* MakeName(IString* name, bool isFile) = 0;                // slot 4
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                 // slot 5

protected:
    ~IDataComponentNamespace() = default;
};

} // namespace orbx

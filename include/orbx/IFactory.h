#pragma once
// A maker of one kind of object, known by its type id (for projects "project.datadisc" and
// the like) and a display name.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IString;

class IFactory : public IInterface {
public:
    // The new object with one reference; null when it cannot be made.
    virtual IInterface* Create() = 0;                                        // slot 3
    virtual IString* GetName() = 0;                                          // slot 4, referenced
    virtual IString* GetType() = 0;                                          // slot 5, referenced
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 6

protected:
    ~IFactory() = default;
};

} // namespace orbx

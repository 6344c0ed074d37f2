#pragma once
// A maker of one kind of image creator (interface 99). The creator is kept only when it
// accepts the project.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDiscImageCreator;
class IProject;
class IStatusDevice;

class IDiscImageCreatorFactory : public IInterface {
public:
    // A new creator that has taken the project, with one reference; null when the factory's
    // kind does not accept it. statusDevice may be null.
    virtual IDiscImageCreator* Create(IProject* project, IStatusDevice* statusDevice) = 0;  // slot 3

protected:
    ~IDiscImageCreatorFactory() = default;
};

// The table of a factory object: Create, then the destructor.
class IDiscImageCreatorFactoryObject : public IDiscImageCreatorFactory {
public:
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 4

protected:
    ~IDiscImageCreatorFactoryObject() = default;
};

} // namespace orbx

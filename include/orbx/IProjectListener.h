#pragma once
// A host's listener on a project. The project holds it without a reference.
#include "orbx/IListener.h"

namespace orbx {

class IProject;
class IString;

class IProjectListener : public IListener {
public:
    // Before the change: the project still answers the old sub-type.
    virtual void OnSubTypeChanging(IProject* project, IString* newValue) = 0;  // slot 5

protected:
    ~IProjectListener() = default;
};

} // namespace orbx

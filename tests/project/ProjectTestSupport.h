#pragma once
// What the project tests share: the factories and registry over the shared manager, a
// project listener that notes what it hears, and the type names of an enumeration.
#include "DataTestSupport.h"

#include "orbx/IBLOBProperties.h"
#include "orbx/IFactory.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IProject.h"
#include "orbx/IProjectListener.h"

#include <string>
#include <vector>

namespace projecttest {

// The project that a factory makes, as IProject (a kind face answers every IProject slot).
orbx::Ref<orbx::IProject> makeProject(orbx::IFactory* factory);
// The type names of what the enumerator still gives, its reference adopted.
std::vector<std::string> componentTypes(orbx::IEnum* components);

class ProjectListener final : public CountedListener<orbx::IProjectListener> {
public:
    using CountedListener::CountedListener;
    // Notes the sub-type that the project still answers and the new one.
    void OnSubTypeChanging(orbx::IProject* project, orbx::IString* value) override
    {
        note("sub " + take(project->GetSubType()) + "->" + text(value));
    }
};

} // namespace projecttest

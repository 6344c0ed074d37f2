#include "ProjectTestSupport.h"

#include "orbx/IComponent.h"

namespace projecttest {

orbx::Ref<orbx::IProject> makeProject(orbx::IFactory* factory)
{
    return adopt(static_cast<orbx::IProject*>(static_cast<void*>(factory->Create())));
}

std::vector<std::string> componentTypes(orbx::IEnum* components)
{
    auto e = adopt(components);
    std::vector<std::string> types;
    while (e->HasMore()) {
        auto c = adopt(static_cast<orbx::IComponent*>(e->Next(orbx::iid::Component)));
        types.push_back(c ? take(c->GetType()) : "<none>");
    }
    return types;
}

} // namespace projecttest

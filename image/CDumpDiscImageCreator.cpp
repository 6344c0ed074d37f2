#include "image/CDumpDiscImageCreator.h"

#include "core/IStatusDevice.h"
#include "disc/IAcceptableDiscTypes.h"
#include "disc/ICDR.h"
#include "project/IProject.h"

#include <new>

namespace orbx {

CDumpDiscImageCreator* CDumpDiscImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CDumpDiscImageCreator;
    if (!creator)
        return nullptr;
    Ref<CDumpDiscImageCreator> hold = Ref<CDumpDiscImageCreator>::adopt(creator);
    return creator->init(statusDevice) ? hold.detach() : nullptr;
}

CDumpDiscImageCreator::~CDumpDiscImageCreator() = default;

IAcceptableDiscTypes* CDumpDiscImageCreator::GetAcceptableDiscTypes()
{
    return Ref<IAcceptableDiscTypes>(targetDiscTypes_).detach();
}

bool CDumpDiscImageCreator::AcceptsProject(IProject* project)
{
    return hasProjectType(project, L"project.dumpdiscimage");
}

} // namespace orbx

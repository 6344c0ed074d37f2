/*
 * Makes the creator of a dump project and answers which disc types and which project type it
 * takes.
 */
#include "image/CDumpDiscImageCreator.h"

#include "orbx/IStatusDevice.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/ICDR.h"
#include "orbx/IProject.h"

#include <new>

namespace orbx {

CDumpDiscImageCreator* CDumpDiscImageCreator::create(IStatusDevice* statusDevice)
{
    auto* creator = new (std::nothrow) CDumpDiscImageCreator;
    if (!creator)
        return nullptr;
    // From here the adopted reference destroys the creator if init fails; on success detach passes
    // that reference to the caller.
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

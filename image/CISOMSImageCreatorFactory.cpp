/*
 * Makes a data-disc creator without a project, asks it whether it accepts the given one, and only
 * then attaches that project, so a refused or null project ends in a null result.
 */
#include "image/CISOMSImageCreatorFactory.h"

#include "orbx/Ref.h"
#include "image/CISOMSImageCreator.h"

namespace orbx {

IDiscImageCreator* CISOMSImageCreatorFactory::Create(IProject* project, IStatusDevice* statusDevice)
{
    Ref<CISOMSImageCreator> creator = Ref<CISOMSImageCreator>::adopt(CISOMSImageCreator::create(statusDevice));
    if (!creator)
        return nullptr;
    Ref<IDiscImageCreator> face;
    creator->QueryInterface(iid::DiscImageCreator, face.out());
    // The face now keeps the object alive by its own reference.
    creator.reset();
    if (!face->AcceptsProject(project))
        return nullptr;
    face->SetProject(project);
    return face.detach();
}

void CISOMSImageCreatorFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOMSImageCreatorFactory();
}

} // namespace orbx

#include "audio/CAudioDiscImageCreatorFactory.h"

#include "audio/CAudioCDImageCreator.h"

namespace orbx {

IDiscImageCreator* CAudioDiscImageCreatorFactory::Create(IProject* project, IStatusDevice* statusDevice)
{
    CAudioCDImageCreator* creator = CAudioCDImageCreator::create(statusDevice);
    if (!creator)
        return nullptr;
    if (!creator->AcceptsProject(project)) {
        creator->Release();
        return nullptr;
    }
    creator->SetProject(project);
    return static_cast<IMediaDiscImageCreator*>(creator);
}

void CAudioDiscImageCreatorFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CAudioDiscImageCreatorFactory();
}

} // namespace orbx

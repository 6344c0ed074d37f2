#include "video/CVideoDiscImageCreatorFactory.h"

#include "video/CVideoCDImageCreator.h"

namespace orbx {

IDiscImageCreator* CVideoDiscImageCreatorFactory::Create(IProject* project, IStatusDevice* statusDevice)
{
    CVideoCDImageCreator* creator = CVideoCDImageCreator::create(statusDevice);
    if (!creator)
        return nullptr;
    if (!creator->AcceptsProject(project)) {
        creator->Release();
        return nullptr;
    }
    creator->SetProject(project);
    return static_cast<IMediaDiscImageCreator*>(creator);
}

void CVideoDiscImageCreatorFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CVideoDiscImageCreatorFactory();
}

} // namespace orbx

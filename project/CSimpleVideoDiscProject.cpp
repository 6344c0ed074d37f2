#include "project/CSimpleVideoDiscProject.h"

#include "project/CSimpleVideoComponent_Impl.h"

namespace orbx {

CSimpleVideoDiscProject::CSimpleVideoDiscProject(IManager* manager, IFactory* factory, IString* typeId)
    : TKindProject(manager, factory, typeId, 1)
{
    CSimpleVideoComponent_Impl* video = CSimpleVideoComponent_Impl::create(manager, mainFace());
    appendComponent(video, video);
}

ISimpleVideoComponent* CSimpleVideoDiscProject::GetSimpleVideoComponent()
{
    return componentAs<ISimpleVideoComponent>(0, iid::SimpleVideoComponent);
}

} // namespace orbx

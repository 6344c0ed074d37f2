/*
 * Builds a project around one disc-image component, which the constructor appends and the getter
 * later finds by position.
 */
#include "project/CDiscImageProject.h"

#include "project/CDiscImageComponent_Impl.h"

namespace orbx {

CDiscImageProject::CDiscImageProject(IManager* manager, IFactory* factory, IString* typeId)
    : TKindProject(manager, factory, typeId, 1)
{
    CDiscImageComponent_Impl* image = CDiscImageComponent_Impl::create(manager, mainFace());
    appendComponent(image, image);
}

IDiscImageComponent* CDiscImageProject::GetDiscImageComponent()
{
    // Position 0 holds because the constructor appends nothing else.
    return componentAs<IDiscImageComponent>(0, iid::DiscImageComponent);
}

} // namespace orbx

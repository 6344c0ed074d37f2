/*
 * Creates the project's two components and later finds them again by their position in the
 * component list.
 */
#include "project/CDataDiscProject.h"

#include "project/CDataComponent_Impl.h"
#include "project/CElToritoComponent.h"

namespace orbx {

CDataDiscProject::CDataDiscProject(IManager* manager, IFactory* factory, IString* typeId,
                                   std::uint8_t paramsFlag, bool nameOrdered)
    : TKindProject(manager, factory, typeId, paramsFlag)
{
    CDataComponent_Impl* data = CDataComponent_Impl::create(manager, mainFace(), nameOrdered);
    // The order of the two appends matters: the getters ask for index 0 as the data component and
    // index 1 as the El Torito component.
    appendComponent(data, data);
    CElToritoComponent* boot = CElToritoComponent::create(manager, mainFace());
    appendComponent(boot, boot);
}

IDataComponent* CDataDiscProject::GetDataComponent()
{
    return componentAs<IDataComponent>(0, iid::DataComponent);
}

IElToritoComponent* CDataDiscProject::GetElToritoComponent()
{
    return componentAs<IElToritoComponent>(1, iid::ElToritoComponent);
}

} // namespace orbx

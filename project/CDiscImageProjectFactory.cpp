/*
 * Makes disc-image projects through the base's createWith, and lets the Free flag decide whether
 * the factory is deleted or only destroyed in place.
 */
#include "project/CDiscImageProjectFactory.h"

#include "project/CDiscImageProject.h"

namespace orbx {

IInterface* CDiscImageProjectFactory::Create()
{
    return createWith([this] { return new CDiscImageProject(manager(), this, typeId()); });
}

void CDiscImageProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDiscImageProjectFactory();
}

} // namespace orbx

/*
 * Makes general projects for erasing through createWith, and on destruction either deletes the
 * factory or only runs its destructor, by the Free flag.
 */
#include "project/CEraseProjectFactory.h"

#include "project/CGeneralProject.h"

namespace orbx {

IInterface* CEraseProjectFactory::Create()
{
    return createWith([this] { return new CGeneralProject(manager(), this, typeId(), 1); });
}

void CEraseProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CEraseProjectFactory();
}

} // namespace orbx

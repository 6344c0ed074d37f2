/*
 * Makes general projects through createWith, adding no component here, and either deletes the
 * factory or destroys it in place as the Free flag says.
 */
#include "project/CDumpDiscImageProjectFactory.h"

#include "project/CGeneralProject.h"

namespace orbx {

IInterface* CDumpDiscImageProjectFactory::Create()
{
    return createWith([this] { return new CGeneralProject(manager(), this, typeId(), 1); });
}

void CDumpDiscImageProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDumpDiscImageProjectFactory();
}

} // namespace orbx

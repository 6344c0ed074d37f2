/*
 * Makes disc-copy projects as plain CGeneralProject objects, without a class of their own; the
 * Free flag decides whether destruction also frees the memory.
 */
#include "project/CCopyDiscProjectFactory.h"

#include "project/CGeneralProject.h"

namespace orbx {

IInterface* CCopyDiscProjectFactory::Create()
{
    return createWith([this] { return new CGeneralProject(manager(), this, typeId(), 0); });
}

void CCopyDiscProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CCopyDiscProjectFactory();
}

} // namespace orbx

/*
 * Makes a data-disc project with default settings through createWith, and destroys itself with or
 * without freeing its memory, as the caller's flags say.
 */
#include "project/CDataDiscProjectFactory.h"

#include "project/CDataDiscProject.h"

namespace orbx {

IInterface* CDataDiscProjectFactory::Create()
{
    return createWith([this] { return new CDataDiscProject(manager(), this, typeId()); });
}

void CDataDiscProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDataDiscProjectFactory();
}

} // namespace orbx

#include "project/CSimpleVideoDiscProjectFactory.h"

#include "project/CSimpleVideoDiscProject.h"

namespace orbx {

IInterface* CSimpleVideoDiscProjectFactory::Create()
{
    return createWith([this] { return new CSimpleVideoDiscProject(manager(), this, typeId()); });
}

void CSimpleVideoDiscProjectFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CSimpleVideoDiscProjectFactory();
}

} // namespace orbx

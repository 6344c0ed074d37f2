#include "disc/CQuickFilesystemInfo.h"

namespace orbx {

void CQuickFilesystemInfo::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CQuickFilesystemInfo();
}

} // namespace orbx

#include "audio/CEqualizerFilterFactory.h"

#include "audio/CEqualizerFilterDesc.h"

#include <new>

namespace orbx {

IInterface* CEqualizerFilterFactory::Create()
{
    return new (std::nothrow) CEqualizerFilterDesc(this, typeId());
}

void CEqualizerFilterFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CEqualizerFilterFactory();
}

} // namespace orbx

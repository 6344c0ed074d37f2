#include "audio/CNormalizeFilterFactory.h"

#include "audio/CNormalizeFilterDesc.h"

#include <new>

namespace orbx {

IInterface* CNormalizeFilterFactory::Create()
{
    return new (std::nothrow) CNormalizeFilterDesc(this, typeId());
}

void CNormalizeFilterFactory::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CNormalizeFilterFactory();
}

} // namespace orbx

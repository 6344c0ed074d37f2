#include "device/CModePage_Impl.h"

#include <cstdlib>
#include <new>

namespace orbx {

CModePage_Impl* CModePage_Impl::create(std::uint32_t length, std::uint32_t pageCode, std::uint32_t subpage)
{
    auto* data = static_cast<std::uint8_t*>(std::malloc(length ? length : 1));
    if (!data)
        return nullptr;
    auto* page = new (std::nothrow) CModePage_Impl(data, length, pageCode, subpage);
    if (!page)
        std::free(data);
    return page;
}

CModePage_Impl::~CModePage_Impl()
{
    std::free(data_);
}

std::int32_t CModePage_Impl::AddRef()
{
    return count_.fetch_add(1) + 1;
}

std::int32_t CModePage_Impl::Release()
{
    if (count_.fetch_sub(1) - 1 > 0)
        return 1;
    delete this;
    return 0;
}

bool CModePage_Impl::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::ModePage) {
        *out = static_cast<IModePage*>(this);
        AddRef();
        return true;
    }
    *out = nullptr;
    return false;
}

void CModePage_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CModePage_Impl();
}

} // namespace orbx

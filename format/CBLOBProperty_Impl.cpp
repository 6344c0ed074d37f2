#include "format/CBLOBProperty_Impl.h"

#include "orbx/IString.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace orbx {

namespace {

// A copy of the bytes in a block of its own; null for size 0.
std::unique_ptr<unsigned char[]> copyOf(const void* data, std::uint64_t size)
{
    if (size > CBLOBProperty_Impl::MaxSize || (size && !data))
        throw std::length_error("CBLOBProperty_Impl: size refused");
    if (!size)
        return nullptr;
    auto block = std::make_unique<unsigned char[]>(static_cast<std::size_t>(size));
    std::memcpy(block.get(), data, static_cast<std::size_t>(size));
    return block;
}

} // namespace

CBLOBProperty_Impl::CBLOBProperty_Impl(IString* name, const void* data, std::uint64_t size)
    : name_(name), data_(copyOf(data, size)), size_(size)
{
    if (name_)
        name_->AddRef();
}

CBLOBProperty_Impl::~CBLOBProperty_Impl()
{
    if (name_)
        name_->Release();
}

const wchar_t* CBLOBProperty_Impl::GetNameW()
{
    return name_ ? name_->GetW() : nullptr;
}

IString* CBLOBProperty_Impl::GetName()
{
    if (name_)
        name_->AddRef();
    return name_;
}

bool CBLOBProperty_Impl::SetData(const void* data, std::uint64_t size)
{
    // The new copy is complete before the old block goes, so a refused size or a failed
    // allocation leaves the property as it was, and data may point into the old block.
    try {
        data_ = copyOf(data, size);
    } catch (const std::exception&) {
        return false;
    }
    size_ = size;
    return true;
}

void CBLOBProperty_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CBLOBProperty_Impl();
}

} // namespace orbx

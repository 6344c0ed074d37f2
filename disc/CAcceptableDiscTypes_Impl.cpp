#include "disc/CAcceptableDiscTypes_Impl.h"

#include "core/IString.h"
#include "core/Ref.h"
#include "disc/AcceptableDiscTypes.h"
#include "disc/ICDR.h"
#include "disc/IDiscType.h"

#include <cstring>
#include <new>

namespace orbx {

namespace {

bool equalNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : char(c); };
        if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// -1 any, 0 must be false, any other value must be true.
bool stateHolds(std::int32_t required, bool actual)
{
    return required == -1 || (required == 0 ? !actual : actual);
}

std::string narrowOf(IString* s)
{
    const char* text = s ? s->GetA() : nullptr;
    return text ? std::string(text) : std::string();
}

} // namespace

bool CAcceptableDiscTypes_Impl::Mask::matches(const std::string& typeName, const std::string& categoryName,
                                              bool isBlank, bool isWritable, bool isErasable,
                                              std::int64_t capacity) const
{
    return (!hasType || equalNoCase(type, typeName)) && (!hasCategory || equalNoCase(category, categoryName)) &&
           stateHolds(blank, isBlank) && stateHolds(writable, isWritable) && stateHolds(erasable, isErasable) &&
           (minimumCapacity < 0 || capacity >= minimumCapacity);
}

bool CAcceptableDiscTypes_Impl::AcceptsDiscType(IString* typeName, bool blank)
{
    const std::string name = narrowOf(typeName);
    for (const Mask& m : masks_)
        if (m.hasType && equalNoCase(m.type, name) && stateHolds(m.blank, blank))
            return true;
    return false;
}

void CAcceptableDiscTypes_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & 1)
        delete this;
    else
        this->~CAcceptableDiscTypes_Impl();
}

void CAcceptableDiscTypes_Impl::SetMinimumCapacity(std::int64_t blocks)
{
    for (Mask& m : masks_)
        m.minimumCapacity = blocks;
}

bool CAcceptableDiscTypes_Impl::AcceptsDisc(ICDR* disc, ICDR* otherDisc)
{
    if (!disc)
        return false;
    if (sameDisc_)
        return disc->IsSameDiscAs(otherDisc);
    Ref<IDiscType> type = queryAs<IDiscType>(Ref<IInterface>::adopt(disc->GetDiscInfo(2, iid::DiscType)).get(),
                                             iid::DiscType);
    if (!type)
        return false;
    const std::string typeName = narrowOf(Ref<IString>::adopt(type->GetTypeName()).get());
    const std::string categoryName = narrowOf(Ref<IString>::adopt(type->GetCategoryName()).get());
    const bool blank = type->IsBlank();
    const bool writable = type->IsWritable();
    const bool erasable = type->IsErasable();
    const std::int64_t capacity = type->GetCapacity();
    for (const Mask& m : masks_)
        if (m.matches(typeName, categoryName, blank, writable, erasable, capacity))
            return true;
    return false;
}

void CAcceptableDiscTypes_Impl::AddMask(const char* typeName, const char* categoryName, std::int32_t blank,
                                        std::int32_t writable, std::int32_t erasable, std::int64_t minimumCapacity)
{
    Mask m;
    m.hasType = typeName != nullptr;
    if (typeName)
        m.type = typeName;
    m.hasCategory = categoryName != nullptr;
    if (categoryName)
        m.category = categoryName;
    m.blank = blank;
    m.writable = writable;
    m.erasable = erasable;
    m.minimumCapacity = minimumCapacity;
    masks_.push_back(std::move(m));
}

void CAcceptableDiscTypes_Impl::RemoveAllMasks()
{
    masks_.clear();
    sameDisc_ = false;
}

IAcceptableDiscTypes* CAcceptableDiscTypes_Impl::Clone()
{
    auto* copy = new (std::nothrow) CAcceptableDiscTypes_Impl;
    if (!copy)
        return nullptr;
    try {
        copy->masks_ = masks_;
    } catch (const std::bad_alloc&) {
        copy->Release();
        return nullptr;
    }
    copy->sameDisc_ = sameDisc_;
    return copy;
}

IAcceptableDiscTypes* CreateAcceptableDiscTypes()
{
    return new (std::nothrow) CAcceptableDiscTypes_Impl;
}

} // namespace orbx

#include "format/CBLOBProperties_Impl.h"

#include "core/CEnumInterfaceColl.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/u16string.h"
#include "format/CBLOBProperty_Impl.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace orbx {

namespace {

const wchar_t* nameOf(IBLOBProperty* property)
{
    const wchar_t* name = property->GetNameW();
    return name ? name : L"";
}

const wchar_t* textOf(IString* name)
{
    const wchar_t* text = name->GetW();
    return text ? text : L"";
}

// The wide-name forms: the name as a string made by the library's manager, null without
// one.
Ref<IString> stringOf(const wchar_t* name)
{
    if (!name)
        return nullptr;
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager)
        return nullptr;
    return Ref<IString>::adopt(manager->CreateStringW(name, -1));
}

} // namespace

CBLOBProperties_Impl::~CBLOBProperties_Impl()
{
    Clear();
}

CBLOBProperties_Impl::Entries::iterator CBLOBProperties_Impl::lowerBound(const wchar_t* name)
{
    return std::lower_bound(entries_.begin(), entries_.end(), name, [](IBLOBProperty* entry, const wchar_t* key) {
        return u16strcmp(nameOf(entry), key) < 0;
    });
}

CBLOBProperties_Impl::Entries::iterator CBLOBProperties_Impl::find(IString* name)
{
    if (!name)
        return entries_.end();
    const wchar_t* key = textOf(name);
    auto it = lowerBound(key);
    return it != entries_.end() && u16strcmp(nameOf(*it), key) == 0 ? it : entries_.end();
}

void CBLOBProperties_Impl::PutProperty(IBLOBProperty* property)
{
    if (!property)
        return;
    const wchar_t* key = nameOf(property);
    auto it = lowerBound(key);
    if (it != entries_.end() && u16strcmp(nameOf(*it), key) == 0) {
        property->AddRef();
        std::exchange(*it, property)->Release();
        return;
    }
    try {
        entries_.insert(it, property);
    } catch (const std::bad_alloc&) {
        return;  // the set stays as it was
    }
    property->AddRef();
}

bool CBLOBProperties_Impl::SetValue(const wchar_t* name, const void* data, std::uint64_t size)
{
    Ref<IString> s = stringOf(name);
    return s && SetValue(s.get(), data, size);
}

bool CBLOBProperties_Impl::SetValue(IString* name, const void* data, std::uint64_t size)
{
    if (!name)
        return false;
    auto it = find(name);
    if (it != entries_.end())
        return (*it)->SetData(data, size);
    try {
        Ref<IBLOBProperty> property = Ref<IBLOBProperty>::adopt(new CBLOBProperty_Impl(name, data, size));
        entries_.insert(lowerBound(textOf(name)), property.get());
        // The set now holds the reference the property was made with.
        (void)property.detach();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

IBLOBProperty* CBLOBProperties_Impl::FindProperty(const wchar_t* name)
{
    Ref<IString> s = stringOf(name);
    return s ? FindProperty(s.get()) : nullptr;
}

bool CBLOBProperties_Impl::GetValue(const wchar_t* name, const void** data, std::uint64_t* size)
{
    Ref<IString> s = stringOf(name);
    return s && GetValue(s.get(), data, size);
}

IBLOBProperty* CBLOBProperties_Impl::FindProperty(IString* name)
{
    auto it = find(name);
    if (it == entries_.end())
        return nullptr;
    (*it)->AddRef();
    return *it;
}

bool CBLOBProperties_Impl::GetValue(IString* name, const void** data, std::uint64_t* size)
{
    auto it = find(name);
    if (it == entries_.end())
        return false;
    if (data)
        *data = (*it)->GetData();
    if (size)
        *size = (*it)->GetSize();
    return true;
}

bool CBLOBProperties_Impl::IsAbsent(const wchar_t* name)
{
    Ref<IString> s = stringOf(name);
    return !s || IsAbsent(s.get());
}

bool CBLOBProperties_Impl::IsAbsent(IString* name)
{
    return find(name) == entries_.end();
}

bool CBLOBProperties_Impl::RemoveProperty(const wchar_t* name)
{
    Ref<IString> s = stringOf(name);
    return s && RemoveProperty(s.get());
}

bool CBLOBProperties_Impl::RemoveProperty(IString* name)
{
    auto it = find(name);
    if (it == entries_.end())
        return false;
    IBLOBProperty* removed = *it;
    entries_.erase(it);
    removed->Release();
    return true;
}

IEnum* CBLOBProperties_Impl::EnumProperties()
{
    return new (std::nothrow) CEnumInterfaceColl<Entries::iterator>(entries_.begin(), entries_.end(),
                                                                      entries_.begin(), this);
}

void CBLOBProperties_Impl::PutAll(IBLOBProperties* other)
{
    if (!other || other == this)
        return;
    Ref<IEnum> all = Ref<IEnum>::adopt(other->EnumProperties());
    if (!all)
        return;
    while (all->HasMore()) {
        Ref<IBLOBProperty> property =
            Ref<IBLOBProperty>::adopt(static_cast<IBLOBProperty*>(all->Next(iid::BLOBProperty)));
        if (property)
            PutProperty(property.get());
    }
}

void CBLOBProperties_Impl::Clear()
{
    Entries old;
    old.swap(entries_);
    for (IBLOBProperty* p : old)
        p->Release();
}

void CBLOBProperties_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CBLOBProperties_Impl();
}

} // namespace orbx

#include "core/CProperties_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <cstring>

namespace orbx {

namespace {

int asciiCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        int x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y || !x)
            return x - y;
    }
}

// The narrow-name getters look the name up as a string of the manager, so they answer
// nothing while there is no manager.
template <class Get> bool byNarrowName(const char* name, Get get)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager || !name)
        return false;
    Ref<IString> s = Ref<IString>::adopt(manager->CreateString(name, -1));
    return s && get(s.get());
}

} // namespace

CProperties_Impl::~CProperties_Impl()
{
    while (!entries_.empty()) {
        PropertyEntry& e = entries_.back();
        if (e.name)
            e.name->Release();
        if (e.type == static_cast<std::int32_t>(PropertyType::Interface) && e.value)
            reinterpret_cast<IInterface*>(static_cast<std::uintptr_t>(e.value))->Release();
        entries_.pop_back();
    }
}

void CProperties_Impl::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CProperties_Impl();
}

PropertyEntry* CProperties_Impl::FindProperty(const char* name)
{
    if (!name)
        return nullptr;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        IString* n = entries_[i].name;
        if (n && asciiCompareNoCase(n->GetA(), name) == 0)
            return &entries_[i];
    }
    return nullptr;
}

PropertyEntry* CProperties_Impl::FindPropertyEntry(const char* name)
{
    return FindProperty(name);
}

const PropertyEntry* CProperties_Impl::entryOfType(IString* name, PropertyType type)
{
    if (!name)
        return nullptr;
    const PropertyEntry* e = FindProperty(name->GetA());
    return (e && e->type == static_cast<std::int32_t>(type)) ? e : nullptr;
}

const PropertyEntry* CProperties_Impl::at(std::int32_t index) const
{
    if (index < 0 || std::size_t(index) >= entries_.size())
        return nullptr;
    return &entries_[std::size_t(index)];
}

bool CProperties_Impl::GetUInt(IString* name, std::uint32_t* out)
{
    const PropertyEntry* e = entryOfType(name, PropertyType::UInt);
    if (!e || !out)
        return false;
    *out = e->value;
    return true;
}

bool CProperties_Impl::GetFloat(IString* name, float* out)
{
    const PropertyEntry* e = entryOfType(name, PropertyType::Float);
    if (!e || !out)
        return false;
    std::memcpy(out, &e->value, sizeof(float));
    return true;
}

bool CProperties_Impl::GetInt(IString* name, std::int32_t* out)
{
    const PropertyEntry* e = entryOfType(name, PropertyType::Int);
    if (!e || !out)
        return false;
    *out = static_cast<std::int32_t>(e->value);
    return true;
}

bool CProperties_Impl::GetInterface(IString* name, IInterface** out)
{
    const PropertyEntry* e = entryOfType(name, PropertyType::Interface);
    if (!e || !out)
        return false;
    auto* p = reinterpret_cast<IInterface*>(static_cast<std::uintptr_t>(e->value));
    if (p)
        p->AddRef();
    *out = p;
    return true;
}

bool CProperties_Impl::GetUIntA(const char* name, std::uint32_t* out)
{
    return byNarrowName(name, [&](IString* s) { return GetUInt(s, out); });
}

bool CProperties_Impl::GetFloatA(const char* name, float* out)
{
    return byNarrowName(name, [&](IString* s) { return GetFloat(s, out); });
}

bool CProperties_Impl::GetIntA(const char* name, std::int32_t* out)
{
    return byNarrowName(name, [&](IString* s) { return GetInt(s, out); });
}

bool CProperties_Impl::GetInterfaceA(const char* name, IInterface** out)
{
    return byNarrowName(name, [&](IString* s) { return GetInterface(s, out); });
}

bool CProperties_Impl::Has(const char* name)
{
    return FindProperty(name) != nullptr;
}

std::int32_t CProperties_Impl::GetPropertyCount()
{
    return static_cast<std::int32_t>(entries_.size());
}

std::int32_t CProperties_Impl::GetPropertyType(std::int32_t index)
{
    const PropertyEntry* e = at(index);
    return e ? e->type : static_cast<std::int32_t>(PropertyType::None);
}

std::uint32_t CProperties_Impl::GetPropertyValue(std::int32_t index)
{
    const PropertyEntry* e = at(index);
    return e ? e->value : 0;
}

IString* CProperties_Impl::GetPropertyName(std::int32_t index)
{
    const PropertyEntry* e = at(index);
    if (!e || !e->name)
        return nullptr;
    e->name->AddRef();
    return e->name;
}

void CProperties_Impl::SetProperty(const char* name, std::uint32_t value, std::int32_t type)
{
    if (!name)
        return;
    constexpr auto kInterface = static_cast<std::int32_t>(PropertyType::Interface);
    auto asInterface = [](std::uint32_t v) { return reinterpret_cast<IInterface*>(static_cast<std::uintptr_t>(v)); };
    PropertyEntry* e = FindProperty(name);
    if (e) {
        if (type == kInterface && value)
            asInterface(value)->AddRef();
        std::uint32_t oldValue = e->value;
        std::int32_t oldType = e->type;
        e->value = value;
        e->type = type;
        if (oldType == kInterface && oldValue)
            asInterface(oldValue)->Release();
        return;
    }
    IString* s = CString_Impl::fromNarrow(name, static_cast<std::uint32_t>(CodePage::Ansi), kToTerminator);
    bool added = guarded(false, [&] {
        entries_.push_back(PropertyEntry{s, type, value});
        return true;
    });
    if (!added) {
        if (s)
            s->Release();
        return;
    }
    if (type == kInterface && value)
        asInterface(value)->AddRef();
}

void CProperties_Impl::SetFloat(const char* name, std::uint32_t bits)
{
    SetProperty(name, bits, static_cast<std::int32_t>(PropertyType::Float));
}

} // namespace orbx

/*
 * Maps texts to interface pointers without copying the texts: each map key is a view into a string
 * object that its own entry keeps referenced.
 */
#include "image/CStringToInterfaceMap_Impl.h"

namespace orbx {

std::u16string_view CStringToInterfaceMap_Impl::textOf(IString* key)
{
    // The cast below needs 16-bit wchar_t units, as on Windows.
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    const wchar_t* w = key->GetW();
    return w ? std::u16string_view(reinterpret_cast<const char16_t*>(w), key->GetLength()) : std::u16string_view();
}

void CStringToInterfaceMap_Impl::Set(IString* key, IInterface* value)
{
    if (!key)
        return;
    auto it = entries_.find(textOf(key));
    if (it != entries_.end()) {
        // Only the value changes; the first key object must stay, because the map key views its
        // text.
        it->second.value = Ref<IInterface>(value);
        return;
    }
    Entry entry{Ref<IString>(key), Ref<IInterface>(value)};
    entries_.emplace(textOf(key), std::move(entry));
}

IInterface* CStringToInterfaceMap_Impl::Get(IString* key, std::int32_t interfaceNumber)
{
    if (!key)
        return nullptr;
    auto it = entries_.find(textOf(key));
    if (it == entries_.end() || !it->second.value)
        return nullptr;
    // Starts as null, so a query that fails without writing it yields null.
    void* out = nullptr;
    it->second.value->QueryInterface(interfaceNumber, &out);
    return static_cast<IInterface*>(out);
}

std::vector<std::u16string> CStringToInterfaceMap_Impl::GetKeyTexts() const
{
    std::vector<std::u16string> keys;
    for (const auto& [text, entry] : entries_)
        keys.emplace_back(text);
    return keys;
}

void CStringToInterfaceMap_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free flag only the destructor runs, and the memory stays with the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CStringToInterfaceMap_Impl();
}

} // namespace orbx

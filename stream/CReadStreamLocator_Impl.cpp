#include "stream/CReadStreamLocator_Impl.h"

#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "core/UrlEscape.h"
#include "core/Win32.h"

#include <vector>

namespace orbx {

namespace {

std::string utf8Of(const wchar_t* wide)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string s(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, s.data(), n, nullptr, nullptr);
    s.pop_back();
    return s;
}

IString* utf8String(const std::string& text)
{
    return CString_Impl::fromNarrow(text.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                    static_cast<std::uint32_t>(text.size()));
}

} // namespace

CReadStreamLocator_Impl::CReadStreamLocator_Impl(IString* name, IReadStreamLocator* parent, IInterface* owner,
                                                 std::uint32_t flags)
    : owner_(owner), parent_(parent)
{
    std::string text = name ? utf8Of(name->GetW()) : std::string();
    if (flags & kLocatorKeepName) {
        part_ = std::move(text);
    } else {
        part_.assign(std::size_t(UrlEscapePath(text.c_str(), nullptr)), '\0');
        UrlEscapePath(text.c_str(), part_.data());
        part_.pop_back();
    }
}

CReadStreamLocator_Impl::CReadStreamLocator_Impl(IReadStreamLocator* parent) : parent_(parent) {}

IReadStreamLocator* CReadStreamLocator_Impl::GetParent()
{
    if (parent_)
        parent_->AddRef();
    return parent_.get();
}

IString* CReadStreamLocator_Impl::GetName()
{
    return guarded<IString*>(nullptr, [&] { return utf8String(part_); });
}

IString* CReadStreamLocator_Impl::GetFullName()
{
    return guarded<IString*>(nullptr, [&] { return utf8String(fullNameText(this)); });
}

std::string fullNameText(IReadStreamLocator* locator)
{
    std::vector<std::string> parts;
    Ref<IReadStreamLocator> node(locator);
    while (node) {
        Ref<IString> name = Ref<IString>::adopt(node->GetName());
        parts.emplace_back(name ? name->GetA() : "");
        node = Ref<IReadStreamLocator>::adopt(node->GetParent());
    }
    std::string full;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        full += *it;
    return full;
}

} // namespace orbx

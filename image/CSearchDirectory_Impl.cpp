/*
 * Resolves a path of directory names token by token, starting at a given volume directory and
 * moving down to children or up to parents. Names are matched without regard to ASCII case, and a
 * missing directory is created when the flags ask for it. The walk holds a counted reference on
 * the directory it stands in, and the last one passes to the caller.
 */
#include "image/CSearchDirectory_Impl.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/IDirectory.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace orbx {

namespace {

// Only a to z are folded, so accented letters that differ in case stay different.
wchar_t foldAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c; }

bool equalFoldingAscii(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

// Compares the iid::Main interfaces, because pointers to two interfaces of one object may differ;
// two failed queries do not count as equal.
bool sameObject(IInterface* a, IInterface* b)
{
    Ref<IInterface> x = queryAs<IInterface>(a, iid::Main), y = queryAs<IInterface>(b, iid::Main);
    return x && x.get() == y.get();
}

Ref<IDirectory> subdirectoryNamed(IDirectory* directory, std::wstring_view name)
{
    Ref<IEnum> children = Ref<IEnum>::adopt(directory->EnumChildren(1));
    while (children && children->HasMore()) {
        Ref<IDirectory> child = Ref<IDirectory>::adopt(static_cast<IDirectory*>(children->Next(iid::Directory)));
        // An entry without a directory interface is passed over and does not end the search.
        if (!child)
            continue;
        Ref<IString> childName = Ref<IString>::adopt(child->GetName());
        if (childName && equalFoldingAscii(childName->GetW(), name))
            return child;
    }
    return {};
}

} // namespace

IDirectory* CSearchDirectory_Impl::FindDirectory(IDirectory* start, IString* path, std::uint32_t flags)
{
    if (!start || !path || !manager_)
        return nullptr;
    return guarded<IDirectory*>(nullptr, [&]() -> IDirectory* {
        const std::wstring text = path->GetW();
        Ref<IDirectory> current(start);
        std::size_t at = 0;
        // For "A\B" the tokens end at 1 and 3, then at becomes 4, past the size of 3, and the loop
        // stops. An empty path gives back start itself.
        while (at <= text.size()) {
            const std::size_t end = std::min(text.find_first_of(L"\\/", at), text.size());
            const std::wstring_view token = std::wstring_view(text).substr(at, end - at);
            at = end + 1;
            // Leading, doubled and trailing separators give empty tokens, so "\A\\B\" walks like
            // "A\B", from start and not from the root.
            if (token.empty() || token == L".")
                continue;
            if (token == L"..") {
                // The root is its own parent: going above it finds nothing.
                Ref<IDirectory> parent = Ref<IDirectory>::adopt(current->GetParent());
                if (!parent || sameObject(parent.get(), current.get()))
                    return nullptr;
                current = parent;
                continue;
            }
            Ref<IDirectory> next = subdirectoryNamed(current.get(), token);
            if (!next) {
                // Directories created for earlier tokens stay in the volume when a later token
                // fails.
                if (!(flags & SearchCreateMissing))
                    return nullptr;
                const std::wstring name(token);
                Ref<IString> created = Ref<IString>::adopt(manager_->CreateStringWUTF8(name.c_str(), -1));
                next = Ref<IDirectory>::adopt(current->AddDirectory(created.get()));
                if (!next)
                    return nullptr;
            }
            current = next;
        }
        return current.detach();
    });
}

} // namespace orbx

/*
 * Steps through the children of one folder whose names match a wildcard, and answers for the child
 * it stands on. The constructor turns the wildcard into a regular expression once, and Next tries
 * it on each name. Before the first Next, after Reset or Close and at the end there is no current
 * child, and the getters give null, 0, false or an empty time. OpenChildren starts a separate
 * cursor on the current child with the same wildcard.
 */
#include "project/CDataComponentCursor.h"

#include "core/ErrorBoundary.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IFilesystemObjectCreator.h"
#include "regex/CreateRegEx.h"

#include <cwchar>

namespace orbx {

namespace {

// Engine option: letter case ignored.
constexpr std::int32_t kCaseless = 1;
// EnumChildren mask: every child, in name-list order.
constexpr std::int32_t kAllChildren = 7;

} // namespace

std::wstring CDataComponentCursor::expressionOf(const wchar_t* wildcard, std::uint32_t length)
{
    // An empty wildcard, or a null one in the constructor, asks for an empty name.
    if (length == 0)
        return L"^$";
    std::wstring expression;
    expression.reserve(length * 2);
    for (std::uint32_t i = 0; i < length; ++i) {
        wchar_t c = wildcard[i];
        switch (c) {
        case L'*': expression += L".*"; break;
        case L'?': expression += L'.'; break;
        // Names without an extension still match "name.*".
        case L'.': expression += L"\\.?"; break;
        // These have a meaning in expressions but none in wildcards, so they are escaped: "a+b"
        // becomes "a\+b".
        case L'$': case L'(': case L')': case L'+': case L'[': case L']':
        case L'^': case L'{': case L'|': case L'}': case L'\\':
            expression += L'\\';
            expression += c;
            break;
        default: expression += c; break;
        }
    }
    return expression;
}

CDataComponentCursor::CDataComponentCursor(IDataComponentFolder* folder, IString* wildcard)
    : wildcard_(wildcard), folder_(folder)
{
    const wchar_t* text = wildcard ? wildcard->GetW() : L"";
    std::uint32_t length = wildcard ? wildcard->GetLength() : 0;
    matcher_.reset(regex::CreateRegEx(expressionOf(text, length), kCaseless));
}

IString* CDataComponentCursor::GetName()
{
    return current_ ? current_->GetName() : nullptr;
}

FileTimeValue* CDataComponentCursor::GetTime(FileTimeValue* result, std::int32_t which)
{
    *result = FileTimeValue{};
    // Any value other than 1 or 2 asks for time 0.
    if (current_)
        current_->GetTime(result, which == 1 ? 1 : which == 2 ? 2 : 0);
    return result;
}

IString* CDataComponentCursor::GetURI()
{
    return current_ ? current_->GetSource() : nullptr;
}

std::uint64_t CDataComponentCursor::GetSize()
{
    return current_ ? static_cast<std::uint64_t>(current_->GetSize()) : 0;
}

bool CDataComponentCursor::IsFolder()
{
    return current_ && current_->GetKind() == static_cast<std::int32_t>(NodeKind::Folder);
}

IFilesystemObject* CDataComponentCursor::Clone()
{
    // What is made here comes from the current child; it is not a second cursor.
    auto creator = queryAs<IFilesystemObjectCreator>(current_.get(), iid::FilesystemObjectCreator);
    return creator ? creator->CreateObject() : nullptr;
}

bool CDataComponentCursor::Reset()
{
    // Without an enumeration Next has not run since the start or the last Close, so the cursor
    // already stands at the beginning.
    if (children_) {
        current_.reset();
        children_->Reset();
    }
    return true;
}

IFilesystemCursor* CDataComponentCursor::OpenChildren()
{
    if (!IsFolder())
        return nullptr;
    auto folder = queryAs<IDataComponentFolder>(current_.get(), iid::DataComponentFolder);
    if (!folder)
        return nullptr;
    return guarded<IFilesystemCursor*>(nullptr, [&]() -> IFilesystemCursor* {
        return new CDataComponentCursor(folder.get(), wildcard_.get());
    });
}

bool CDataComponentCursor::Next()
{
    // The list is opened on first use, so a Next after Close begins again at the first child.
    if (!children_) {
        children_ = Ref<IEnum>::adopt(folder_->EnumChildren(kAllChildren));
        if (!children_)
            return false;
    }
    current_.reset();
    while (children_->HasMore()) {
        auto child = Ref<IDataComponentNode>::adopt(
            static_cast<IDataComponentNode*>(children_->Next(iid::DataComponentNode)));
        // A child without the node interface is passed over; the enumerator has already moved
        // beyond it.
        if (!child)
            continue;
        auto name = Ref<IString>::adopt(child->GetName());
        const wchar_t* text = name ? name->GetW() : L"";
        // If matching throws, the name counts as not matching and the walk goes on.
        bool accepted = guarded<bool>(false, [&] {
            return matcher_->match(std::wstring(text, name ? name->GetLength() : 0));
        });
        if (accepted) {
            current_ = std::move(child);
            return true;
        }
    }
    return false;
}

void CDataComponentCursor::Close()
{
    // The folder and the matcher are kept, which is what lets a later Next start over.
    children_.reset();
    current_.reset();
}

} // namespace orbx

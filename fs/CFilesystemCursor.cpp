/*
 * Supplies what the shared directory walk leaves to its subclasses when identifiers are plain
 * bytes: decoding, matching and recognising names. The walk asks HasName before MatchName, and
 * both see the raw record bytes, version included.
 */
#include "fs/CFilesystemCursor.h"

#include "orbx/IString.h"
#include "core/Win32.h"

namespace orbx {

IString* CFilesystemCursor::GetName()
{
    return record() ? volume()->MakeRecordName(record(), false, false) : nullptr;
}

bool CFilesystemCursor::MatchName(const std::uint8_t* identifier, std::uint8_t length)
{
    std::wstring wide(length, L'\0');
    // A byte yields at most one wide character, so length is room enough. The call fails on a zero
    // length, hence the test; a failed conversion leaves an empty name for the pattern to judge.
    const int n = length ? MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(identifier), length,
                                               wide.data(), length)
                         : 0;
    wide.resize(std::size_t(n > 0 ? n : 0));
    return pattern_ && pattern_->match(wide);
}

IString* CFilesystemCursor::GetISOName()
{
    if (!record() || !manager())
        return nullptr;
    return manager()->CreateString(reinterpret_cast<const char*>(identifier()), identifierLength());
}

std::string CFilesystemCursor::UrlName()
{
    Ref<IString> name = Ref<IString>::adopt(GetName());
    return name ? name->GetA() : "";
}

CFilesystemCursorBase* CFilesystemCursor::MakeChild(const Where& where)
{
    return new CFilesystemCursor(where);
}

// The name is the identifier before its last ";", taken as text up to a zero byte.
bool CFilesystemCursor::HasName(const std::uint8_t* identifier, std::uint8_t length) const
{
    std::size_t n = length;
    // "README.TXT;1" gives n = 10 and "A;B;1" gives 3, while ";1" gives 0 and so no name.
    for (std::size_t k = length; k > 0; --k)
        if (identifier[k - 1] == ';') {
            n = k - 1;
            break;
        }
    return n > 0 && identifier[0] != 0;
}

} // namespace orbx

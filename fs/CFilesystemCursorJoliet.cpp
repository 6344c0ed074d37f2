/*
 * Turns the big-endian identifiers of Joliet directory records into names, match results and URL
 * parts. Decode does the conversion for the methods that work on raw identifiers, while GetName
 * leaves the work to the volume. Identifiers carry their length and no terminator, so it has to
 * travel with the pointer.
 */
#include "fs/CFilesystemCursorJoliet.h"

#include "orbx/IString.h"
#include "core/StringConversion.h"

#include <cstdlib>

namespace orbx {

std::wstring CFilesystemCursorJoliet::Decode(const std::uint8_t* identifier, std::uint8_t length)
{
    std::wstring text;
    text.reserve(length / 2u);
    // An odd last byte is dropped: length 5 stops after k = 2 and gives two characters.
    for (std::size_t k = 0; k + 1 < length; k += 2)
        text.push_back(wchar_t(identifier[k] << 8 | identifier[k + 1]));
    return text;
}

IString* CFilesystemCursorJoliet::GetName()
{
    return record() ? volume()->MakeRecordName(record(), true, false) : nullptr;
}

bool CFilesystemCursorJoliet::MatchName(const std::uint8_t* identifier, std::uint8_t length)
{
    return pattern_ && pattern_->match(Decode(identifier, length));
}

IString* CFilesystemCursorJoliet::GetISOName()
{
    if (!record() || !manager())
        return nullptr;
    const std::wstring text = Decode(identifier(), identifierLength());
    return manager()->CreateStringW(text.c_str(), std::int32_t(text.size()));
}

std::string CFilesystemCursorJoliet::UrlName()
{
    std::wstring text = Decode(identifier(), identifierLength());
    const std::size_t semicolon = text.rfind(L';');
    if (semicolon != std::wstring::npos)
        text.resize(semicolon);
    std::uint32_t bytes = 0;
    // The size passed is in bytes, not characters; the buffer returned belongs to this method
    // until the free below.
    char* utf8 = Utf16ToUtf8Alloc(text.c_str(), std::int32_t(text.size() * sizeof(wchar_t)), &bytes);
    if (!utf8)
        return {};
    std::string out(utf8, bytes);
    std::free(utf8);
    return out;
}

CFilesystemCursorBase* CFilesystemCursorJoliet::MakeChild(const Where& where)
{
    return new CFilesystemCursorJoliet(where);
}

bool CFilesystemCursorJoliet::HasName(const std::uint8_t* identifier, std::uint8_t length) const
{
    const std::wstring text = Decode(identifier, length);
    const std::size_t semicolon = text.rfind(L';');
    // An identifier of ";1" gives n = 0 and so no name, as does a one-byte identifier, which
    // decodes to nothing.
    const std::size_t n = semicolon == std::wstring::npos ? text.size() : semicolon;
    return n > 0 && text[0] != L'\0';
}

} // namespace orbx

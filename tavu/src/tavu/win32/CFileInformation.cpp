#include "tavu/win32/CFileInformation.h"

#include "tavu/IPathes.h"
#include "tavu/ISystem.h"
#include "tavu/stringConv.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <new>
#include <string>

namespace tavu::win32 {

namespace {

constexpr const wchar_t* Keys[] = {L"CompanyName",  L"LegalCopyright", L"LegalTrademarks", L"OriginalFilename",
                                   L"ProductName",  L"ProductVersion", L"FileDescription", L"InternalName"};
// Four lower-case hexadecimal digits, as the sub-block names of the string tables have them.
std::wstring hex4(WORD value)
{
    static const wchar_t Digits[] = L"0123456789abcdef";
    std::wstring text(4, L'0');
    for (int i = 3; i >= 0; --i, value >>= 4) text[i] = Digits[value & 0xF];
    return text;
}

// A value's text is its own count of characters, up to a terminator when it has one. The
// count comes from the file: a damaged resource may end its text without a terminator, right
// before the next value's header, or claim more than the block holds.
String textWithin(const void* block, std::uint32_t size, const void* text, UINT units)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const auto at = reinterpret_cast<std::uintptr_t>(text);
    if (at < begin || at >= begin + size) return String("");
    const std::size_t room = (begin + size - at) / sizeof(wchar_t);
    const auto* chars = static_cast<const wchar_t*>(text);
    const std::size_t length = wcsnlen(chars, std::min<std::size_t>(units, room));
    return fromWChar(chars, static_cast<std::int32_t>(length));
}

} // namespace

CFileInformation::CFileInformation(const IURI& file)
{
    for (String& text : texts_) text = String("");
    String path = toWChar(getPathes()->toWindowsPath(file, false));
    DWORD handle = 0;
    DWORD blockSize = GetFileVersionInfoSizeW(wideText(path), &handle);
    if (blockSize != 0) {
        std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[blockSize]);
        if (block && GetFileVersionInfoW(wideText(path), 0, blockSize, block.get())) readVersionBlock(block.get(), blockSize);
    }
    size_ = getSystem()->getFileSize(file);
    times_ = getSystem()->getFileTimes(file);
}

void CFileInformation::readVersionBlock(const void* block, std::uint32_t size)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block, L"\\", &value, &length) || !value || length < sizeof(VS_FIXEDFILEINFO)) return;
    version_ = P<CFileVersion>::adopt(new CFileVersion(static_cast<const VS_FIXEDFILEINFO*>(value)));
    if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length) || !value || length < 4) return;
    const auto* translation = static_cast<const WORD*>(value);
    for (int i = 0; i < TextCount; ++i) {
        std::wstring name = L"\\StringFileInfo\\" + hex4(translation[0]) + hex4(translation[1]) + L"\\" + Keys[i];
        void* text = nullptr;
        UINT units = 0;
        if (VerQueryValueW(block, name.c_str(), &text, &units) && text)
            texts_[i] = textWithin(block, size, text, units);
    }
}

} // namespace tavu::win32

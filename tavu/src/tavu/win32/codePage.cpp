#include "tavu/win32/codePage.h"

#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

std::uint16_t codePageCharToWChar(std::uint8_t byte)
{
    char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &out, 1) != 1) return 0;
    return static_cast<std::uint16_t>(out);
}

std::int32_t wcharToCodePageChars(std::uint16_t unit, char* out, std::int32_t room)
{
    if (room <= 0) return 0;
    wchar_t in = static_cast<wchar_t>(unit);
    // The UTF code pages take neither flags nor the default-character report.
    static const bool utfCodePage = GetACP() == CP_UTF8 || GetACP() == CP_UTF7;
    if (utfCodePage) {
        int n = WideCharToMultiByte(CP_ACP, 0, &in, 1, out, room, nullptr, nullptr);
        return n > 0 ? n : 0;
    }
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &in, 1, out, room, nullptr, &usedDefault);
    return n > 0 && !usedDefault ? n : 0;
}

std::int32_t codePageMaxCharSize()
{
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) ? static_cast<std::int32_t>(info.MaxCharSize) : 1;
}

} // namespace tavu::win32

#include "tavu/win32/codePage.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavu::win32 {

std::uint16_t codePageCharToWChar(std::uint8_t byte)
{
    char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &in, 1, &out, 1) != 1) return 0;
    return static_cast<std::uint16_t>(out);
}

} // namespace tavu::win32

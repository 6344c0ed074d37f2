/*
 * Builds the whole message text while the exception is constructed, so that what() only returns a
 * stored string.
 */
#include "format/CMultiPartWinFileStreamException.h"

#include "core/Win32.h"

#include <cstdio>

namespace orbx {

CMultiPartWinFileStreamException::CMultiPartWinFileStreamException(std::uint32_t osError, std::int32_t code)
    : osError_(osError), code_(code)
{
    char head[64];
    std::snprintf(head, sizeof head, "Error Code: %i, OS Error: (0x%08x) ", int(code), unsigned(osError));
    message_ = head;
    char* text = nullptr;
    // System texts can contain placeholders such as %1. No arguments are passed for them, so they
    // must be left unfilled. The buffer is allocated by Windows and has to go back through
    // LocalFree.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, osError, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                        reinterpret_cast<char*>(&text), 0, nullptr);
    if (length && text)
        message_.append(text, length);
    if (text)
        LocalFree(text);
}

} // namespace orbx

#include "tavu/win32/win32Error.h"

#include "tavu/CError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

String getWin32ErrorText(std::uint32_t code)
{
    wchar_t* buffer = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                                  reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || !buffer) {
        if (buffer) LocalFree(buffer);
        return String(L"");
    }
    if (length >= 2 && buffer[length - 2] == L'\r' && buffer[length - 1] == L'\n') length -= 2;
    else if (buffer[length - 1] == L'\n') length -= 1;
    String text = fromWChar(buffer, static_cast<std::int32_t>(length));
    LocalFree(buffer);
    return text;
}

void throwWin32Error(std::uint32_t code, const String& message, IBase* context)
{
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        IURI* uri = dynamicCast<IURI>(context);
        if (message.isEmpty()) {
            if (uri) throw CFileNotFoundError(uri);
            throw CFileNotFoundError();
        }
        if (uri) throw CFileNotFoundError(message, uri);
        throw CFileNotFoundError(message);
    }
    String description = getWin32ErrorText(code);
    String text = message.isNull() ? description : message.replaceAll(String("%ERRORDESC%"), description);
    // An empty text is left to CError's own default.
    throw CError(text.isEmpty() ? String() : text, String());
}

} // namespace tavu::win32

#include "tavu/win32/loadIconHandle.h"

#include "tavu/IPathes.h"
#include "tavu/cast.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CWin32IconHandleURI.h"

namespace tavu::win32 {

namespace {

String pathWithoutSlash(const IURI& uri)
{
    if (!uri.hasPath()) return String();
    String path = toWChar(uri.getPath());
    if (path.length() > 0 && wideText(path)[0] == L'/') return path.substring(1, path.length());
    return path;
}

} // namespace

HMODULE moduleFromURI(const IURI& uri)
{
    String authority = uri.hasAuthority() ? uri.getAuthority() : String();
    if (authority.isNull() || authority.isEmpty()) return GetModuleHandleW(nullptr);
    auto value = static_cast<std::uint32_t>(parseInt64(authority));
    return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(value));
}

String resourceNameFromURI(const IURI& uri)
{
    String name = pathWithoutSlash(uri);
    if (name.isNull()) return String("");
    return name.replaceAll(String("*"), String("#"));
}

std::uint32_t numberFromURIPath(const IURI& uri)
{
    String number = pathWithoutSlash(uri);
    if (number.isNull()) return 0;
    return static_cast<std::uint32_t>(parseUInt64(number));
}

HICON loadIconHandle(const IURI& uri, std::int32_t width, std::int32_t height, std::uint32_t flags, bool& owns)
{
    owns = false;
    const bool shared = (flags & LR_SHARED) != 0;
    if (uri.isScheme(String("winModRes"))) {
        HMODULE module = moduleFromURI(uri);
        if (!uri.hasPath()) return nullptr;
        String name = toWChar(resourceNameFromURI(uri));
        auto icon = static_cast<HICON>(LoadImageW(module, wideText(name), IMAGE_ICON, width, height, flags));
        owns = icon && !shared;
        return icon;
    }
    if (uri.isScheme(String("winHandle"))) {
        std::uint32_t value = numberFromURIPath(uri);
        auto* carrier = dynamicCast<CWin32IconHandleURI>(const_cast<IBase*>(static_cast<const IBase*>(&uri)));
        if (carrier && carrier->releaseHandle()) owns = true;
        return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(value));
    }
    String path = getPathes()->toWindowsPath(uri, false);
    if (path.isNull() || path.isEmpty()) return nullptr;
    path = toWChar(path);
    auto icon = static_cast<HICON>(LoadImageW(nullptr, wideText(path), IMAGE_ICON, width, height, flags | LR_LOADFROMFILE));
    owns = icon && !shared;
    return icon;
}

} // namespace tavu::win32

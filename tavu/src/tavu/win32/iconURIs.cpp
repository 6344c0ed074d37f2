#include "tavu/win32/iconURIs.h"

#include "tavu/CURI.h"
#include "tavu/IPathes.h"
#include "tavu/numberConv.h"

namespace tavu::win32 {

namespace {

String component(const char* text)
{
    return text ? String(text) : String();
}

} // namespace

P<IURI> makeURI(const char* scheme, const String& path, const String& host, const char* port, const char* userInfo,
                const char* query, const String& fragment)
{
    return P<IURI>::adopt(
        new CURI(component(scheme), path, host, component(port), component(userInfo), component(query), fragment));
}

P<IURI> makeIconFileURI(const String& windowsPath, std::int32_t iconIndex)
{
    P<IURI> file = getPathes()->toURI(windowsPath);
    return makeURI("iconfile", file->getPath(), file->getHost(), nullptr, nullptr, nullptr, toString(iconIndex));
}

P<IURI> makeSystemIconURI(std::int32_t imageListIndex)
{
    return P<IURI>::adopt(new CURI(String("winsysicon:") + toString(imageListIndex)));
}

} // namespace tavu::win32

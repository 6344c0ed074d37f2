#include "tavu/win32/CIconFactory.h"

#include "tavu/CError.h"
#include "tavu/CGlobalObjFactory.h"
#include "tavu/CURI.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IPathes.h"
#include "tavu/base64.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CIcon.h"
#include "tavu/win32/loadIconHandle.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavu {

void createIconFactory(P<IIconFactory>& out)
{
    out = P<IIconFactory>::adopt(new win32::CIconFactory);
}

P<IIconFactory>& getIconFactory()
{
    static const char key = 0;
    return CGlobalObjFactory::access<IIconFactory>(&key, createIconFactory);
}

} // namespace tavu

namespace tavu::win32 {

namespace {

constexpr DWORD ModulePathUnits = 2000;
constexpr std::int32_t SmallIconSide = 16;
constexpr std::size_t EmbeddedHeaderSize = 8;

constexpr const char* NewerStock[] = {
    "winresicon:shell32.dll,-1",    "winresicon:imageres.dll,-2",   "winresicon:imageres.dll,-15",
    "winresicon:imageres.dll,-5",   "winresicon:imageres.dll,-4",   "winresicon:imageres.dll,-25",
    "winresicon:imageres.dll,-113", "winresicon:imageres.dll,-1024", "winresicon:shell32.dll,-242",
    "winresicon:shell32.dll,-299",  "winresicon:imageres.dll,-61",  "winresicon:shell32.dll,-319",
    "winresicon:explorer.exe,-101",
};
constexpr const char* OlderStock[] = {
    "winresicon:shell32.dll,-1",   "winresicon:shell32.dll,-2",   "winresicon:shell32.dll,-3",
    "winresicon:shell32.dll,-4",   "winresicon:shell32.dll,-5",   "winresicon:shell32.dll,-18",
    "winresicon:shell32.dll,-236", "winresicon:shell32.dll,-44",  "winresicon:shell32.dll,-242",
    "winresicon:shell32.dll,-299", "winresicon:shell32.dll,-302", "winresicon:shell32.dll,-319",
    "winresicon:explorer.exe,-101",
};
constexpr const char* OtherStock = "winresicon:shell32,-1";

bool runsNewerShell()
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return false;
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6;
}

P<IIcon> owning(HICON handle, bool owns = true)
{
    if (!handle) return P<IIcon>();
    return P<IIcon>::adopt(new CIcon(handle, owns));
}

// The Windows path of a "file" URI with the given decoded path.
String windowsPathOf(const String& path)
{
    CURI file(String("file"), path, String(), String(), String(), String(), String());
    return toWChar(getPathes()->toWindowsPath(file, false));
}

std::uint32_t readU32LE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

} // namespace

CIconFactory::CIconFactory() : newerShell_(runsNewerShell())
{
    wchar_t path[ModulePathUnits] = {};
    GetModuleFileNameW(nullptr, path, ModulePathUnits);
    SHFILEINFOW info{};
    systemImageList_ = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

CIconFactory::CIconFactory(bool newerShell) : CIconFactory()
{
    newerShell_ = newerShell;
}

P<IIcon> CIconFactory::loadIcon(const IURI& uri, std::int32_t width, std::int32_t height)
{
    P<IIcon> icon = tryLoadIcon(uri, width, height);
    if (!icon) throw CError(String("Error loading icon ") + uri.toString(), String(""));
    return icon;
}

P<IIcon> CIconFactory::tryLoadIcon(const IURI& uri, std::int32_t width, std::int32_t height)
{
    const int smallWidth = GetSystemMetrics(SM_CXSMICON);
    const int smallHeight = GetSystemMetrics(SM_CYSMICON);
    if (uri.isScheme(String("winsysicon"))) {
        std::int32_t index = parseInt32(uri.getSchemeSpecificPart());
        if (!systemImageList_) return P<IIcon>();
        return owning(ImageList_GetIcon(systemImageList_, index, ILD_TRANSPARENT));
    }
    if (uri.isScheme(String("iconfile"))) {
        String path = windowsPathOf(uri.getPath());
        String fragment = uri.hasFragment() ? uri.getFragment() : String("");
        if (!fragment.isEmpty() && !(fragment == "-1")) path = toWChar(path + L"," + fragment);
        // Shared icons belong to the system: the icon object must not destroy them.
        return owning(static_cast<HICON>(LoadImageW(nullptr, wideText(path), IMAGE_ICON, smallWidth, smallHeight,
                                                    LR_LOADFROMFILE | LR_SHARED)),
                      false);
    }
    if (uri.isScheme(String("winresicon"))) {
        String path = toWChar(uri.getPath());
        std::int32_t index = 0;
        std::int32_t comma = -1;
        for (std::int32_t i = 0; i < path.length(); ++i)
            if (wideText(path)[i] == L',') { comma = i; break; }
        String library = path;
        if (comma >= 0) {
            library = path.substring(0, comma);
            index = parseInt32(path.substring(comma + 1, path.length()));
        }
        String file = windowsPathOf(library);
        HICON icon = nullptr;
        UINT count = width == SmallIconSide || height == SmallIconSide
                         ? ExtractIconExW(wideText(file), index, nullptr, &icon, 1)
                         : ExtractIconExW(wideText(file), index, &icon, nullptr, 1);
        if (!icon || count == 0 || count == UINT(-1)) return P<IIcon>();
        return owning(icon);
    }
    if (uri.isScheme(String("embeddedresourceicon"))) return loadEmbedded(uri);
    bool owns = false;
    HICON icon = loadIconHandle(uri, smallWidth, smallHeight, LR_SHARED, owns);
    return owning(icon, owns);
}

P<IIcon> CIconFactory::loadEmbedded(const IURI& uri)
{
    String carried = uri.hasPath() ? uri.getPath() : String();
    if (carried.isNull() || carried.isEmpty()) carried = uri.getSchemeSpecificPart();
    String text = toCodePage(carried);
    P<IMemoryBlock> payload = base64Decode(reinterpret_cast<const char*>(text.data()), text.byteLength());
    const std::int32_t available = payload ? payload->getSize() : 0;
    if (available < static_cast<std::int32_t>(EmbeddedHeaderSize)) return P<IIcon>();
    const auto* bytes = static_cast<const std::uint8_t*>(payload->getData());
    const std::uint32_t width = readU32LE(bytes);
    const auto height = static_cast<std::int32_t>(readU32LE(bytes + 4));
    // The sizes come from outside: the section is made only for sides the bound allows.
    if (width == 0 || width > MaxEmbeddedSide || height <= 0 || height > MaxEmbeddedSide) return P<IIcon>();
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;

    BITMAPINFO description{};
    description.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    description.bmiHeader.biWidth = static_cast<LONG>(width);
    description.bmiHeader.biHeight = -height;
    description.bmiHeader.biPlanes = 1;
    description.bmiHeader.biBitCount = 32;
    description.bmiHeader.biCompression = BI_RGB;
    description.bmiHeader.biSizeImage = static_cast<DWORD>(pixelBytes);
    HDC context = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    HBITMAP section = CreateDIBSection(context, &description, DIB_RGB_COLORS, &pixels, nullptr, 0);
    HBITMAP mask = CreateBitmap(static_cast<int>(width), height, 1, 1, nullptr);
    HICON icon = nullptr;
    if (section && pixels && mask) {
        std::size_t carried = static_cast<std::size_t>(available) - EmbeddedHeaderSize;
        std::memcpy(pixels, bytes + EmbeddedHeaderSize, carried < pixelBytes ? carried : pixelBytes);
        ICONINFO info{};
        info.fIcon = TRUE;
        info.hbmMask = mask;
        info.hbmColor = section;
        icon = CreateIconIndirect(&info);
    }
    if (context) DeleteDC(context);
    if (section) DeleteObject(section);
    if (mask) DeleteObject(mask);
    return P<IIcon>::adopt(new CIcon(icon, true));
}

P<IURI> CIconFactory::getStockIconURI(std::int32_t index)
{
    const char* const* table = newerShell_ ? NewerStock : OlderStock;
    const bool known = index >= 0 && index < static_cast<std::int32_t>(std::size(NewerStock));
    return P<IURI>::adopt(new CURI(String(known ? table[index] : OtherStock)));
}

P<IURI> CIconFactory::makeEmbeddedIconURI(const void* pixels, std::int32_t stride, std::int32_t rows)
{
    const std::int32_t rowBytes = std::abs(stride);
    const std::int32_t count = rows > 0 ? rows : 0;
    std::vector<std::uint8_t> payload(EmbeddedHeaderSize + static_cast<std::size_t>(rowBytes) * count);
    const auto width = static_cast<std::uint32_t>(rowBytes / 4);
    const auto height = static_cast<std::uint32_t>(rows);
    for (int i = 0; i < 4; ++i) {
        payload[i] = static_cast<std::uint8_t>(width >> (8 * i));
        payload[4 + i] = static_cast<std::uint8_t>(height >> (8 * i));
    }
    const auto* row = static_cast<const std::uint8_t*>(pixels);
    std::uint8_t* out = payload.data() + EmbeddedHeaderSize;
    for (std::int32_t r = 0; r < count; ++r, row += stride, out += rowBytes) std::memcpy(out, row, rowBytes);
    String text = base64Encode(payload.data(), static_cast<std::int32_t>(payload.size()));
    return P<IURI>::adopt(new CURI(String("embeddedresourceicon"), text, String(), String(), String(), String(), String()));
}

} // namespace tavu::win32

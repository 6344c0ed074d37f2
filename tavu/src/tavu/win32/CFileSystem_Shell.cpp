// The file system's share of the shell namespace: "shellid" URIs turned into "file" URIs,
// the desktop root and the ancestors of an item, shell cursors and objects, and icons.
#include "tavu/win32/CFileSystem.h"

#include "tavu/CConstArray.h"
#include "tavu/CError.h"
#include "tavu/CURITypeNotSupportedError.h"
#include "tavu/IFileObjectCursor.h"
#include "tavu/IIconFactory.h"
#include "tavu/ISystem.h"
#include "tavu/stringConv.h"
#include "tavu/win32/CDesktopFileObject.h"
#include "tavu/win32/CFileSystemFileObject.h"
#include "tavu/win32/CShellFileObject.h"
#include "tavu/win32/CShellFolder.h"
#include "tavu/win32/CShellFolderCursor.h"
#include "tavu/win32/shellIdURI.h"

#include <shlobj.h>

#include <array>
#include <cstdint>

namespace tavu::win32 {

namespace {

constexpr int IconSide = 16;
constexpr std::size_t PathUnits = MAX_PATH + 1;

// The file system's own picture: a grey drive with a dark frame and a green light, as
// red, green, blue, alpha.
std::array<std::uint8_t, IconSide * IconSide * 4> builtInImage()
{
    std::array<std::uint8_t, IconSide * IconSide * 4> image{};
    for (int y = 0; y < IconSide; ++y)
        for (int x = 0; x < IconSide; ++x) {
            std::uint8_t* p = &image[static_cast<std::size_t>((y * IconSide + x) * 4)];
            if (y < 4 || y > 11) continue;
            const bool frame = y == 4 || y == 11 || x == 0 || x == IconSide - 1;
            const bool light = y == 9 && (x == 12 || x == 13);
            p[0] = frame ? 0x40 : light ? 0x20 : 0xC0;
            p[1] = frame ? 0x40 : light ? 0xE0 : 0xC0;
            p[2] = frame ? 0x40 : light ? 0x20 : 0xC0;
            p[3] = 0xFF;
        }
    return image;
}

P<IURI> fileURIFromIDList(const CItemIDList& list, bool asFolder)
{
    wchar_t path[PathUnits] = {};
    if (list.isNull() || !SHGetPathFromIDListW(list.raw(), path) || path[0] == L'\0')
        throw CError(String("The ITEMIDLIST does not refer to a path."));
    std::size_t length = wcslen(path);
    if (asFolder && path[length - 1] != L'\\' && path[length - 1] != L'/') path[length++] = L'\\';
    return getSystem()->toURI(fromWChar(path, static_cast<std::int32_t>(length)));
}

P<CItemIDList> specialFolderList(std::int32_t csidl)
{
    ITEMIDLIST* list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return P<CItemIDList>();
    return P<CItemIDList>::adopt(new CItemIDList(list, false));
}

P<CItemIDList> listOf(const IURI& uri)
{
    if (uri.isScheme(String(CFileSystem::FileScheme)))
        return CFileSystem::idListFromPath(getSystem()->toWindowsPath(uri, false));
    if (uri.isScheme(String(CFileSystem::ShellIdScheme))) return uriToItemIDList(uri);
    throw CURITypeNotSupportedError(nullptr);
}

} // namespace

P<IURI> CFileSystem::toFileURI(const IURI& uri)
{
    if (uri.isScheme(String(FileScheme))) return uri.clone();
    if (!uri.isScheme(String(ShellIdScheme))) throw CURITypeNotSupportedError(nullptr);
    P<CItemIDList> list = uriToItemIDList(uri);
    P<CItemIDList> parent, last;
    list->split(parent, last);
    if (!parent) {
        P<CItemIDList> desktop = specialFolderList(CSIDL_DESKTOP);
        if (!desktop) throw CError(String("The ITEMIDLIST does not refer to a path."));
        return fileURIFromIDList(*desktop, true);
    }
    return fileURIFromIDList(*list, uri.isFolder());
}

P<IURI> CFileSystem::getSpecialFolderURI(std::int32_t csidl)
{
    P<CItemIDList> list = specialFolderList(csidl);
    if (!list) return P<IURI>();
    return itemIDListToURI(*list, true);
}

P<CItemIDList> CFileSystem::idListFromPath(const String& path)
{
    CShellFolder desktop{CItemIDList()};
    return desktop.parseDisplayName(nullptr, path);
}

P<IURI> CFileSystem::getShellIcon(const IURI& file, bool open)
{
    P<CItemIDList> list = idListFromPath(getSystem()->toWindowsPath(file, false));
    if (!list->removeLast()) return CDesktopFileObject().getIcon(open);
    P<CShellFolder> parent = P<CShellFolder>::adopt(new CShellFolder(*list));
    String name = toWChar(file.getName());
    if (name.length() == 2 && wideText(name)[1] == L':') name = name + L"\\";
    P<CItemIDList> child = parent->parseDisplayName(nullptr, name);
    return parent->getIcon(*child, open);
}

P<IConstEnum> CFileSystem::getRootURIs()
{
    P<CConstArray> roots = makeConstArray(__FILE__, __LINE__);
    roots->append(getSpecialFolderURI(CSIDL_DESKTOP).get());
    return roots->getConstEnum();
}

P<IConstEnum> CFileSystem::getPathURIs(const IURI& uri)
{
    P<CItemIDList> list = listOf(uri);
    P<CConstArray> ancestors = makeConstArray(__FILE__, __LINE__);
    ancestors->append(getSpecialFolderURI(CSIDL_DESKTOP).get());
    CItemIDList leading;
    leading.append(CItemIDList());
    for (const SHITEMID* item = list->get() ? &list->get()->mkid : nullptr; item; item = nextItemID(item)) {
        leading.appendItem(item);
        // A virtual ancestor (the computer folder above every drive) has no path to give;
        // it keeps its "shellid" URI rather than failing the whole answer.
        P<IURI> shell = itemIDListToURI(leading, true);
        wchar_t path[PathUnits] = {};
        ancestors->append(SHGetPathFromIDListW(leading.raw(), path) && path[0] ? toFileURI(*shell).get() : shell.get());
    }
    return ancestors->getConstEnum();
}

P<IFileObjectCursor> CFileSystem::openShellFolderCursor(const IURI& uri)
{
    return P<IFileObjectCursor>::adopt(new CShellFolderCursor(uri));
}

P<IFileObject> CFileSystem::getFileObject(const IURI& uri)
{
    if (uri.isScheme(String(FileScheme))) return P<IFileObject>::adopt(new CFileSystemFileObject(uri));
    if (!uri.isScheme(String(ShellIdScheme))) throw CURITypeNotSupportedError(nullptr);
    P<CItemIDList> list = uriToItemIDList(uri);
    P<CItemIDList> parent, last;
    list->split(parent, last);
    if (!parent) return P<IFileObject>::adopt(new CDesktopFileObject);
    P<CShellFolder> folder = P<CShellFolder>::adopt(new CShellFolder(*parent));
    return P<IFileObject>::adopt(new CShellFileObject(folder, last.get()));
}

P<IIcon> CFileSystem::getIcon()
{
    std::array<std::uint8_t, IconSide * IconSide * 4> image = builtInImage();
    for (std::size_t i = 0; i < image.size(); i += 4) std::swap(image[i], image[i + 2]);
    P<IURI> uri = getIconFactory()->makeEmbeddedIconURI(image.data(), IconSide * 4, IconSide);
    return getIconFactory()->loadIcon(*uri, IconSide, IconSide);
}

} // namespace tavu::win32

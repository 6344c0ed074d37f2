#include "tavu/win32/CDesktopFileObject.h"

#include "tavu/CError.h"
#include "tavu/CReadOnlyError.h"
#include "tavu/win32/CShellFolder.h"
#include "tavu/win32/shellIdURI.h"

#include <shellapi.h>
#include <shlobj.h>

namespace tavu::win32 {

CDesktopFileObject::CDesktopFileObject() : name_(String(""))
{
    ITEMIDLIST* desktop = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)) && desktop)
        list_ = P<CItemIDList>::adopt(new CItemIDList(desktop, false));
    SHFILEINFOW info{};
    info.dwAttributes = SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    if (!list_ || !SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list_->raw()), 0, &info, sizeof info,
                                  SHGFI_PIDL | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED))
        throw CError(String("Error obtaining information about the shell's root item."));
    name_ = String(static_cast<const wchar_t*>(info.szDisplayName));
    hasSubFolders_ = (info.dwAttributes & SFGAO_HASSUBFOLDER) != 0;
    fileSystemAncestor_ = (info.dwAttributes & SFGAO_FILESYSANCESTOR) != 0;
    uri_ = itemIDListToURI(*list_, true);
}

void CDesktopFileObject::setCreationTime(std::int64_t)
{
    throw CReadOnlyError(String("desktop"));
}

void CDesktopFileObject::setFlags(FileObjectFlags)
{
    throw CReadOnlyError(String("desktop"));
}

P<IURI> CDesktopFileObject::getIcon(bool open)
{
    return getItemIcon(*list_, open);
}

} // namespace tavu::win32

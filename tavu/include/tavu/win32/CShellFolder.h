#pragma once
#include "tavu/CObject.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/win32/CItemIDList.h"
#include "tavu/win32/windowsApi.h"

#include <shlobj.h>

namespace tavu::win32 {

// One folder of the shell namespace, named by its absolute item-id list (null or empty for
// the desktop), with the shell's folder interface for it. A failing shell call throws CError;
// only the icon and the type name answer null and the empty String instead.
class CShellFolder : public CObject {
public:
    explicit CShellFolder(const CItemIDList& list);
    ~CShellFolder() override;
    CShellFolder(const CShellFolder&) = delete;
    CShellFolder& operator=(const CShellFolder&) = delete;

    const CItemIDList& getList() const { return list_; }
    IShellFolder* getFolder() const { return folder_; }

    // The folder's enumerator with one reference for the caller, or null when it has none.
    IEnumIDList* enumObjects(HWND window, SHCONTF flags);
    SFGAOF getAttributesOf(const CItemIDList& child, SFGAOF asked);
    String getDisplayNameOf(const CItemIDList& child, SHGDNF flags);
    String getTypeName(const CItemIDList& child);
    P<IURI> getIcon(const CItemIDList& child, bool open);
    // Relative to this folder (absolute for the desktop). A name the shell cannot parse throws
    // CError "Error obtaining ITEMIDLIST from path or name:<name> result:<HRESULT>".
    P<CItemIDList> parseDisplayName(HWND window, const String& name);

private:
    CItemIDList list_;
    IShellFolder* folder_ = nullptr;
};

// The shell's own icon of an absolute list: a handle, a system image-list index or null.
P<IURI> getItemIcon(const CItemIDList& absoluteList, bool open);

} // namespace tavu::win32

#pragma once
// The Windows face of the system object: shell library versions, the shell namespace and the
// Windows version checks. Reach it with dynamicCast<IWin32System> of the ISystem.
#include "tavu/ISystem.h"
#include "tavu/P.h"
#include "tavu/String.h"
#include "tavu/win32/windowsApi.h"

#include <shtypes.h>

#include <cstdint>

struct IShellFolder;

namespace tavu::win32 {

class IWin32System : public virtual ISystem {
public:
    // Major version in the high 16 bits, minor in the low ones; 0 when none can be read.
    virtual std::uint32_t getDllVersion(const String& library) = 0;                           // slot 0
    // Cached at the first question; a library without a version reads as 4.0.
    virtual std::uint32_t getShell32Version() = 0;                                            // slot 1
    virtual std::uint32_t getShlwapiVersion() = 0;                                            // slot 2
    virtual std::uint32_t getComctl32Version() = 0;                                           // slot 3
    virtual bool isShell32VersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;       // slot 4
    virtual bool isShlwapiVersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;       // slot 5
    virtual bool isComctl32VersionAtLeast(std::uint32_t major, std::uint32_t minor) = 0;      // slot 6
    // A new list without the last item; the last item as a new list through `lastItem`.
    virtual ITEMIDLIST* splitIDList(const ITEMIDLIST* list, ITEMIDLIST** lastItem) = 0;     // slot 7
    virtual void* bindToParentFolder(const ITEMIDLIST* list, const IID& iid,
                                     const ITEMIDLIST** lastItem) = 0;                        // slot 8
    virtual void* bindToFolder(const ITEMIDLIST* list, const IID& iid) = 0;                   // slot 9
    virtual void* getUIObject(const ITEMIDLIST* list, const IID& iid, HWND owner) = 0;        // slot 10
    virtual ITEMIDLIST* resolveLink(const ITEMIDLIST* list, bool copyIfNoLink) = 0;           // slot 11
    virtual IShellFolder* getDesktopShellFolder() = 0;                                        // slot 12
    virtual String getPathFromIDList(const ITEMIDLIST* list, bool resolveLinks) = 0;          // slot 13
    virtual P<IURI> getURIFromIDList(const ITEMIDLIST* list, bool resolveLinks) = 0;          // slot 14
    virtual ITEMIDLIST* cloneIDList(const ITEMIDLIST* list) = 0;                              // slot 15
    virtual void freeShellMemory(void* memory) = 0;                                           // slot 16
    virtual void* allocateShellMemory(std::uint32_t size) = 0;                                // slot 17
    virtual bool isWindowsNT() = 0;                                                           // slot 18
    virtual bool isWindows98OrLater() = 0;                                                    // slot 19
    virtual bool isWindowsMEOrLater() = 0;                                                    // slot 20
    virtual bool isWindows2000OrLater() = 0;                                                  // slot 21
    // Windows XP and Server 2003, not later.
    virtual bool isWindowsXPFamily() = 0;                                                     // slot 22
    virtual bool isWindowsXPOrLater() = 0;                                                    // slot 23
    virtual bool isWindowsVistaOrLater() = 0;                                                 // slot 24
    virtual bool isWindows7OrLater() = 0;                                                     // slot 25
    virtual bool isWindows8OrLater() = 0;                                                     // slot 26
    virtual P<IURI> getSpecialFolderURI(std::int32_t csidl) = 0;                              // slot 27
    virtual bool isRecycleBin(const IURI& uri) = 0;                                           // slot 28
};

} // namespace tavu::win32

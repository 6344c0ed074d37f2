#pragma once
// Fills a volume directory from a folder of the host, read level by level with the Windows
// file search, or from another volume directory, and settles the name clashes of what it
// adds. Holds nothing between calls but the manager.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/IPopulateDirectory.h"

#include <string>

namespace orbx {

class IManager;
class IReadStreamLocator;

// Looks up the system's wide folder search (FindFirstFileW, FindNextFileW) into *first and
// *next; false, or a null entry, makes the population search with the narrow names of the
// ANSI code page, as on a system without the wide calls.
using WideFolderSearchLookup = bool (*)(void** first, void** next);
// Installs the lookup the population uses from its next search on (null: the kernel's own)
// and returns the one it replaces.
WideFolderSearchLookup SetWideFolderSearchLookup(WideFolderSearchLookup lookup);

class CPopulateDirectory_Impl final : public CInterface_Impl<IPopulateDirectory, iid::PopulateDirectory> {
public:
    // manager is referenced.
    explicit CPopulateDirectory_Impl(IManager* manager) : manager_(manager) {}

    INode* AddFileFromLocator(IReadStreamLocator* locator, IDirectory* directory, IPopulateDirectoryCallback* callback,
                              IString* name) override;                       // slot 3
    std::uint16_t PopulateFromFolder(IString* hostPath, IDirectory* target, std::uint32_t flags,
                                     IPopulateDirectoryCallback* callback, IReadStreamLocatorMap* map,
                                     std::uint8_t useCallback) override;     // slot 4
    std::uint16_t CopyDirectory(IDirectory* source, IDirectory* target, std::uint32_t flags,
                                IPopulateDirectoryCallback* callback) override;  // slot 5
    IStringToInterfaceMap* BuildNameMap(IDirectory* directory) override;     // slot 6
    // *node carries the caller's reference: when another node stays, the new node's
    // reference is released and the caller gets one on the node that stays.
    std::uint16_t ResolveDuplicate(IDirectory* directory, INode** node, IStringToInterfaceMap* map,
                                   IPopulateDirectoryCallback* callback) override;  // slot 7
    void DeletingDestructor(std::uint32_t) override { delete this; }         // slot 8

private:
    ~CPopulateDirectory_Impl() override = default;

    struct Run;
    std::uint16_t populate(IString* hostPath, IDirectory* target, std::uint32_t flags,
                           IPopulateDirectoryCallback* callback, IReadStreamLocatorMap* map, bool useCallback);
    std::uint16_t copy(IDirectory* source, IDirectory* target, std::uint32_t flags,
                       IPopulateDirectoryCallback* callback);

    Ref<IManager> manager_;
};

} // namespace orbx

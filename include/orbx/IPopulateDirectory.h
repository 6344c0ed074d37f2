#pragma once
// Fills a volume directory from a host folder or from another volume directory, settling name
// clashes (interface 36). Made by ORBX_CreatePopulateDirectory.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDirectory;
class INode;
class IPopulateDirectoryCallback;
class IReadStreamLocator;
class IReadStreamLocatorMap;
class IString;
class IStringToInterfaceMap;

// Flags of PopulateFromFolder.
inline constexpr std::uint32_t PopulateNoSubfolders = 0x1;   // host folders neither added nor entered
inline constexpr std::uint32_t PopulateIncludeFolder = 0x4;  // the host folder itself becomes a directory
inline constexpr std::uint32_t PopulateMarkNodes = 0x8;      // every added node gets its flag set
// Flags of CopyDirectory.
inline constexpr std::uint32_t CopyNoRecursion = 0x1;  // sub-directories created, not filled
inline constexpr std::uint32_t CopyFileData = 0x2;     // files added anew from their streams

// Results of PopulateFromFolder and CopyDirectory.
inline constexpr std::uint16_t kPopulateDone = 0;
inline constexpr std::uint16_t kPopulateFailed = 1;           // see each operation
inline constexpr std::uint16_t kPopulateCancelledAfterClash = 2;

class IPopulateDirectory : public IInterface {
public:
    // A file named name in directory over the stream the locator names; the new node with a
    // reference, or null. callback is not used.
    virtual INode* AddFileFromLocator(IReadStreamLocator* locator, IDirectory* directory,
                                      IPopulateDirectoryCallback* callback, IString* name) = 0;  // slot 3
    // Fills target from the host path (a folder and a pattern, "C:\dir\*.*"). 0 done; 1 no
    // target, cancelled, a file that could not be added, or a folder that was not entered
    // (a path too long); 2 cancelled right after a clash the callback settled for the
    // existing node. callback and map may be null; useCallback gates OnEnterDirectory and
    // the cancel checks between entries.
    virtual std::uint16_t PopulateFromFolder(IString* hostPath, IDirectory* target, std::uint32_t flags,
                                             IPopulateDirectoryCallback* callback, IReadStreamLocatorMap* map,
                                             std::uint8_t useCallback) = 0;  // slot 4
    // Copies the tree under source into target. 1 source unreadable or cancelled on entry;
    // 2 cancelled during the copy; else the last clash's or nested copy's answer.
    virtual std::uint16_t CopyDirectory(IDirectory* source, IDirectory* target, std::uint32_t flags,
                                        IPopulateDirectoryCallback* callback) = 0;  // slot 5
    // Every child of the directory under its name (empty for null), with a reference.
    virtual IStringToInterfaceMap* BuildNameMap(IDirectory* directory) = 0;  // slot 6
    // Settles the clash of *node, just added to directory, with the map's entry of its name;
    // *node becomes the node that stays. 1 when the callback kept the existing entry.
    virtual std::uint16_t ResolveDuplicate(IDirectory* directory, INode** node, IStringToInterfaceMap* map,
                                           IPopulateDirectoryCallback* callback) = 0;  // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 8

protected:
    ~IPopulateDirectory() = default;
};

} // namespace orbx

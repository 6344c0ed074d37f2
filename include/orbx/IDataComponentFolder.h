#pragma once
// A folder of the data tree. Its children are kept in two orders: by name and by converted
// name, in code units with only 'a'..'z' folded onto 'A'..'Z', a prefix first, equal keys by
// node identity; or, in an insertion-ordered folder, both in the order they were added.
#include "orbx/Win32MacroGuard.h"
#include "orbx/IDataComponentNode.h"

#include <cstdint>

namespace orbx {

class IDataComponentFile;
class IDataComponentLink;
class IEnum;
class IInterface;
class IString;

class IDataComponentFolder : public IDataComponentNode {
public:
    // A new folder inside this one, reported with OnFolderAdded; the caller's reference comes
    // with it. The converted name may be null only in an insertion-ordered folder. Null, with
    // the last error set, when a required text is null.
    virtual IDataComponentFolder* CreateFolder(IString* name, IString* convertedName,
                                               IString* sourceUrl) = 0;                  // slot 15
    // A new file, asked of the listeners (CanAddFile) before it is inserted: null when one
    // refuses. A negative size is read from the source (0 when it cannot be opened).
    virtual IDataComponentFile* CreateFile(IString* name, IString* convertedName, IString* sourceUrl,
                                           std::int64_t size, IInterface* attachedObject) = 0;  // slot 16
    // A new link to data on the disc being extended; never refused.
    virtual IDataComponentLink* CreateLink(IString* name, IString* convertedName, IString* sourceUrl,
                                           std::int64_t size) = 0;                       // slot 17
    // Reports the child (OnNodeRemoved) and lets it go; nothing when it is not a child.
    virtual void RemoveChild(IDataComponentNode* node) = 0;                              // slot 18
    // Takes the new source. With bit 0 of flags the size is read from it again and the old
    // URL and size are reported (OnSourceChanged); without it nobody hears and the size stays.
    virtual void SetSource(IString* sourceUrl, std::uint32_t flags) = 0;                 // slot 19
    // The children in name-list order: mask 1 files, 2 folders, 3 both, 4 links, 5 links and
    // files, 6 links and folders, any other value every child. The walk reads the live list.
    virtual IEnum* EnumChildren(std::int32_t mask) = 0;                                  // slot 20
    // Path lookups from this folder ('/' separates; a leading '/' starts at the root; "."
    // and ".." as usual; a trailing '/' gives the node whatever its kind); referenced or null.
    virtual IDataComponentNode* FindNode(IString* path) = 0;                             // slot 21
    virtual IDataComponentNode* FindNodeExact(IString* path) = 0;                        // slot 22
    virtual IDataComponentNode* FindNodeByConvertedName(IString* path) = 0;              // slot 23
    virtual IDataComponentNode* FindNodeByConvertedNameExact(IString* path) = 0;         // slot 24

protected:
    ~IDataComponentFolder() = default;
};

} // namespace orbx

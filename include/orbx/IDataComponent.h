#pragma once
// The content of a data disc: a tree of folders, files and links, the disc label and the file
// systems that the disc is to carry. A model only: whoever builds the disc listens to it.
// Single-threaded, no lock; nothing sets the last error except null arguments where a text
// is required.
#include "orbx/IComponent.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IDataComponentFile;
class IDataComponentFolder;
class IDataComponentLink;
class IDataComponentListener;
class IDataComponentNode;
class IEnum;
class IReadStreamLocatorMap;
class IString;

class IDataComponent : public IComponent {
public:
    // A snapshot of the file-system names in list order (Next(10) gives each IString); it
    // holds the names and the component, so later changes of the list do not reach it.
    virtual IEnum* EnumFilesystems() = 0;                                    // slot 6
    // Appends the name (referenced) and reports it, unless an entry of exactly the same code
    // units exists. True (false only for null).
    virtual bool AddFilesystem(IString* name) = 0;                           // slot 7
    // From the last entry to the first, every entry of exactly the same text leaves the list,
    // is reported with the caller's string and released. True when one went.
    virtual bool RemoveFilesystem(IString* name) = 0;                        // slot 8
    // The same for every entry, each reported as itself. True.
    virtual bool RemoveAllFilesystems() = 0;                                 // slot 9
    // Referenced; never null.
    virtual IDataComponentFolder* GetRootFolder() = 0;                       // slot 10
    // Path lookups from the root (see IDataComponentFolder); referenced or null.
    virtual IDataComponentNode* FindNode(IString* path) = 0;                 // slot 11
    virtual IDataComponentNode* FindNodeExact(IString* path) = 0;            // slot 12
    // Appends it without a reference (twice registers twice), then answers its OnAttached.
    virtual bool AddListener(IDataComponentListener* listener) = 0;          // slot 13
    // Its first entry: OnDetached, then removed; nothing when absent.
    virtual void RemoveListener(IDataComponentListener* listener) = 0;       // slot 14
    // OnLabelChanging first, then kept. Null is refused (last error set).
    virtual void SetLabel(IString* label) = 0;                               // slot 15
    // Referenced; "Disc Label" until set.
    virtual IString* GetLabel() = 0;                                         // slot 16
    // The map through which every node resolves its source URL; referenced.
    virtual IReadStreamLocatorMap* GetLocatorMap() = 0;                      // slot 17
    // Any object of the host's; the component does not use it.
    virtual void SetAttachedObject(IInterface* object) = 0;                  // slot 18
    virtual IInterface* GetAttachedObject() = 0;                             // slot 19
    // What the nodes call: each passes the call to every listener in registration order.
    virtual void NotifyFolderAdded(IDataComponentFolder* folder) = 0;        // slot 20
    // Asks CanAddFile in order, stopping at the first false; true with no listener.
    virtual bool QueryAddFile(IDataComponentFile* file) = 0;                 // slot 21
    virtual void NotifyFileAdded(IDataComponentFile* file) = 0;              // slot 22
    virtual void NotifyLinkAdded(IDataComponentLink* link) = 0;              // slot 23
    virtual void NotifyNodeRemoved(IDataComponentFolder* parent, IDataComponentNode* node) = 0;  // slot 24
    virtual void NotifyTimeChanging(IDataComponentNode* node, std::int32_t index, FileTimeValue value) = 0;  // slot 25
    virtual void NotifyAttachedObjectChanging(IDataComponentFile* file, IInterface* object) = 0;  // slot 26
    virtual void NotifyRenamed(IDataComponentNode* node, IString* oldName, IString* oldConvertedName) = 0;  // slot 27
    virtual void NotifySourceChanged(IDataComponentNode* node, std::uint32_t flags, IString* oldSourceUrl,
                                     std::int64_t oldSize) = 0;                              // slot 28
    virtual void NotifySizeChanging(IDataComponentNode* node, std::int64_t size) = 0;    // slot 29
    virtual void NotifyFilesystemAdded(IString* name) = 0;                   // slot 30
    virtual void NotifyFilesystemRemoved(IString* name) = 0;                 // slot 31

protected:
    ~IDataComponent() = default;
};

} // namespace orbx

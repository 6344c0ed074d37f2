#pragma once
// The data component of a data project: the file tree with its root folder, the disc label,
// the file systems that the disc is to carry, and the listeners that hear of every change.
// Listeners are held without a reference. Single-threaded, no lock.
#include "orbx/Ref.h"
#include "orbx/IDataComponent.h"
#include "project/TComponent.h"

#include <cstdint>
#include <vector>

namespace orbx {

class CDataFolder;
class CDataNode;
class IManager;
struct DataComponentLink;

class CDataComponent_Impl final : public TComponent<IDataComponent, iid::DataComponent> {
public:
    // A new component with one reference: type "Data", label "Disc Label", no file systems,
    // root "Root" / "Root" from "null:". Null with the last error set when it cannot be made
    // (no locator map before the library's manager exists, or no memory).
    static CDataComponent_Impl* create(IManager* manager, IInterface* project, bool nameOrdered);

    IEnum* EnumFilesystems() override;                                       // slot 6
    bool AddFilesystem(IString* name) override;                              // slot 7
    bool RemoveFilesystem(IString* name) override;                           // slot 8
    bool RemoveAllFilesystems() override;                                    // slot 9
    IDataComponentFolder* GetRootFolder() override;                          // slot 10
    IDataComponentNode* FindNode(IString* path) override;                    // slot 11
    IDataComponentNode* FindNodeExact(IString* path) override;               // slot 12
    bool AddListener(IDataComponentListener* listener) override;             // slot 13
    void RemoveListener(IDataComponentListener* listener) override;          // slot 14
    void SetLabel(IString* label) override;                                  // slot 15
    IString* GetLabel() override;                                            // slot 16
    IReadStreamLocatorMap* GetLocatorMap() override;                         // slot 17
    void SetAttachedObject(IInterface* object) override;                     // slot 18
    IInterface* GetAttachedObject() override;                                // slot 19
    void NotifyFolderAdded(IDataComponentFolder* folder) override;           // slot 20
    bool QueryAddFile(IDataComponentFile* file) override;                    // slot 21
    void NotifyFileAdded(IDataComponentFile* file) override;                 // slot 22
    void NotifyLinkAdded(IDataComponentLink* link) override;                 // slot 23
    void NotifyNodeRemoved(IDataComponentFolder* parent, IDataComponentNode* node) override;  // slot 24
    void NotifyTimeChanging(IDataComponentNode* node, std::int32_t index, FileTimeValue value) override;  // slot 25
    void NotifyAttachedObjectChanging(IDataComponentFile* file, IInterface* object) override;  // slot 26
    void NotifyRenamed(IDataComponentNode* node, IString* oldName, IString* oldConvertedName) override;  // slot 27
    void NotifySourceChanged(IDataComponentNode* node, std::uint32_t flags, IString* oldSourceUrl,
                             std::int64_t oldSize) override;                 // slot 28
    void NotifySizeChanging(IDataComponentNode* node, std::int64_t size) override;  // slot 29
    void NotifyFilesystemAdded(IString* name) override;                      // slot 30
    void NotifyFilesystemRemoved(IString* name) override;                    // slot 31

    CDataFolder* root() const { return root_; }
    IManager* componentManager() const { return manager(); }
    bool nameOrdered() const { return nameOrdered_; }

private:
    CDataComponent_Impl(IManager* manager, IInterface* project, bool nameOrdered);
    ~CDataComponent_Impl() override;

    // Calls the listener operation on every registered entry, in registration order.
    template <class F> void tell(F&& call);

    std::vector<Ref<IString>> filesystems_;
    std::vector<IDataComponentListener*> listeners_;
    Ref<IInterface> attached_;
    CDataFolder* root_ = nullptr;  // one reference
    DataComponentLink* link_ = nullptr;
    Ref<IString> label_;
    bool nameOrdered_;
};

} // namespace orbx

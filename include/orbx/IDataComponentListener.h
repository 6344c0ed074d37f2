#pragma once
// What a listener hears of a data component: every change of its tree, label and file-system
// list. Each call receives the component first. The component holds no reference on it.
// OnAttached's answer is what AddListener returns.
#include "orbx/IListener.h"
#include "orbx/FileTimeValue.h"

#include <cstdint>

namespace orbx {

class IDataComponent;
class IDataComponentFile;
class IDataComponentFolder;
class IDataComponentLink;
class IDataComponentNode;
class IString;

class IDataComponentListener : public IListener {
public:
    // After the folder was inserted.
    virtual void OnFolderAdded(IDataComponent* component, IDataComponentFolder* folder) = 0;  // slot 5
    // Before a new file is inserted (it has no parent yet); false refuses it.
    virtual bool CanAddFile(IDataComponent* component, IDataComponentFile* file) = 0;         // slot 6
    virtual void OnFileAdded(IDataComponent* component, IDataComponentFile* file) = 0;        // slot 7
    virtual void OnLinkAdded(IDataComponent* component, IDataComponentLink* link) = 0;        // slot 8
    // Before the folder lets the node go.
    virtual void OnNodeRemoved(IDataComponent* component, IDataComponentFolder* parent,
                               IDataComponentNode* node) = 0;                                 // slot 9
    virtual void OnTimeChanging(IDataComponent* component, IDataComponentNode* node, std::int32_t index,
                                FileTimeValue newValue) = 0;                                  // slot 10
    // After a rename; the old converted name may be null.
    virtual void OnRenamed(IDataComponent* component, IDataComponentNode* node, IString* oldName,
                           IString* oldConvertedName) = 0;                                    // slot 11
    virtual void OnAttachedObjectChanging(IDataComponent* component, IDataComponentFile* file,
                                          IInterface* newObject) = 0;                         // slot 12
    virtual void OnLabelChanging(IDataComponent* component, IString* newLabel) = 0;           // slot 13
    virtual void OnSizeChanging(IDataComponent* component, IDataComponentNode* node,
                                std::int64_t newSize) = 0;                                    // slot 14
    // After a folder's source changed with flag bit 0.
    virtual void OnSourceChanged(IDataComponent* component, IDataComponentNode* node, std::uint32_t flags,
                                 IString* oldSourceUrl, std::int64_t oldSize) = 0;            // slot 15
    // After the name was appended.
    virtual void OnFilesystemAdded(IDataComponent* component, IString* name) = 0;             // slot 16
    // After the entry left the list, before it is released: the list no longer holds it.
    virtual void OnFilesystemRemoved(IDataComponent* component, IString* name) = 0;           // slot 17

protected:
    ~IDataComponentListener() = default;
};

} // namespace orbx

#pragma once
// A node interface I (number N: the folder, file or link face) over the shared node state:
// a plain reference count, QueryInterface answering 0, 60 and N with I, 103 with the
// snapshot maker, and -1 with the node object itself (CDataNode*), by which the tree
// recognises its own nodes.
#include "orbx/InterfaceNumbers.h"
#include "project/CDataNode.h"
#include "orbx/IFilesystemObjectCreator.h"

#include <cstdint>

namespace orbx {

// The number that asks a node of a data tree for its CDataNode.
inline constexpr std::int32_t kDataNodeSelf = -1;

template <class I, std::int32_t N>
class TDataNode : public I, public IFilesystemObjectCreator, public CDataNode {
public:
    std::int32_t AddRef() override { return ++count_; }                    // slot 0

    std::int32_t Release() override                                         // slot 1
    {
        if (--count_ > 0)
            return count_;
        delete this;
        return 0;
    }

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override  // slot 2
    {
        if (interfaceNumber == kDataNodeSelf) {
            *out = static_cast<CDataNode*>(this);
        } else if (interfaceNumber == iid::Main || interfaceNumber == iid::DataComponentNode
                   || interfaceNumber == N) {
            *out = static_cast<I*>(this);
        } else if (interfaceNumber == iid::FilesystemObjectCreator) {
            *out = static_cast<IFilesystemObjectCreator*>(this);
        } else {
            *out = nullptr;
            return false;
        }
        AddRef();
        return true;
    }

    bool SetNames(IString* name, IString* convertedName) override { return setNames(name, convertedName); }  // slot 3
    IString* GetName() override { return getName(); }                                       // slot 4
    IString* GetConvertedName() override { return getConvertedName(); }                     // slot 5
    void GetTime(FileTimeValue* out, std::int32_t index) override { getTime(out, index); }  // slot 6
    void SetTime(FileTimeValue value, std::int32_t index) override { setTime(value, index); }  // slot 7
    void SetSize(std::int64_t size) override { setSize(size); }                            // slot 8
    std::int64_t GetSize() override { return getSize(); }                                   // slot 9
    IString* GetSource() override { return getSource(); }                                   // slot 10
    IDataComponentFolder* GetParent() override { return getParent(); }                     // slot 11
    IString* GetPath() override { return getPath(); }                                       // slot 12
    std::int32_t GetKind() override { return static_cast<std::int32_t>(kind()); }           // slot 13
    IDataComponent* GetComponent() override { return getComponent(); }                      // slot 14

    IFilesystemObject* CreateObject() override { return createSnapshot(); }

    IDataComponentNode* nodeFace() override { return this; }

protected:
    using CDataNode::CDataNode;
    ~TDataNode() override = default;

private:
    std::int32_t count_ = 1;
};

} // namespace orbx

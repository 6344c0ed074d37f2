#pragma once
// The state and the operations that every node of a data tree shares; TDataNode puts them
// behind the node's interface. The folder that holds a node keeps one reference on it and is
// kept as a plain back-pointer, cleared when the folder lets the node go.
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/FileTimeValue.h"
#include "orbx/IReadStreamLocator.h"

#include <cstdint>

namespace orbx {

class CDataComponent_Impl;
class CDataFolder;
struct DataComponentLink;

class IFilesystemObject;

class CDataNode {
public:
    CDataNode(const CDataNode&) = delete;
    CDataNode& operator=(const CDataNode&) = delete;

    // Both are the node interface's own slots (TDataNode overrides them once for both).
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    virtual IDataComponentNode* nodeFace() = 0;
    virtual NodeKind kind() const = 0;

    // The tree's own access.
    CDataFolder* parent() const { return parent_; }
    void setParent(CDataFolder* parent) { parent_ = parent; }
    const wchar_t* nameText() const { return nameText_; }
    std::uint32_t nameLength() const { return nameLength_; }
    bool hasConvertedName() const { return bool(converted_); }
    const wchar_t* convertedText() const { return convertedText_; }
    std::uint32_t convertedLength() const { return convertedLength_; }
    // A fixed total order over live nodes, for keys that are equal.
    std::uint64_t identity() const { return identity_; }
    // Where the node was last added to its folder, for insertion order.
    std::uint64_t sequence() const { return sequence_; }
    void setSequence(std::uint64_t sequence) { sequence_ = sequence; }
    // Null once the component is gone.
    CDataComponent_Impl* component() const;
    DataComponentLink* link() const { return link_; }

    // The node operations.
    bool setNames(IString* name, IString* convertedName);
    IString* getName();
    IString* getConvertedName();
    void getTime(FileTimeValue* out, std::int32_t index);
    void setTime(FileTimeValue value, std::int32_t index);
    void setSize(std::int64_t size);
    std::int64_t getSize() const { return size_; }
    IString* getSource();
    IDataComponentFolder* getParent();
    IString* getPath();
    IDataComponent* getComponent();
    // A new snapshot of the node (one reference), null without memory.
    IFilesystemObject* createSnapshot();

protected:
    // Throws std::bad_alloc when the source cannot be resolved. A negative size is read from
    // the source.
    CDataNode(DataComponentLink* link, IString* name, IString* convertedName, IString* sourceUrl,
              std::int64_t size);
    virtual ~CDataNode();

    // The size of the source through the project family's manager; a negative size that it
    // cannot give becomes 0.
    void determineSize();
    // Throws std::bad_alloc.
    void replaceSource(IString* sourceUrl);
    void setSizeQuietly(std::int64_t size) { size_ = size; }
    void markRoot() { isRoot_ = true; }

private:
    void keepNames(IString* name, IString* convertedName);

    DataComponentLink* link_;
    CDataFolder* parent_ = nullptr;
    Ref<IString> name_;
    Ref<IString> converted_;
    Ref<IReadStreamLocator> source_;
    std::int64_t size_;
    FileTimeValue times_[3];
    const wchar_t* nameText_ = nullptr;
    const wchar_t* convertedText_ = nullptr;
    std::uint32_t nameLength_ = 0;
    std::uint32_t convertedLength_ = 0;
    std::uint64_t identity_;
    std::uint64_t sequence_ = 0;
    bool isRoot_ = false;
};

} // namespace orbx

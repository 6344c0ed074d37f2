#pragma once
// A directory of a volume's tree. It holds one reference to each child in the order they
// came; a removed child's place stays empty until PurgeChildren. Its metadata bytes are
// what its children's entries take plus every subdirectory's own metadata in whole sectors,
// kept current by the children reporting their changes (PropagateSizeChange).
#include "fs/CISONode.h"
#include "orbx/IXADirectory.h"
#include "orbx/IReadStream.h"

#include <vector>

namespace orbx {

class CISOFile;

class CISODirectory : public CNodeFace<CISONode, IXADirectory> {
public:
    // A new directory; without a parent it is its own (a root).
    CISODirectory(CISOVolume* volume, CISODirectory* parent);
    // A directory of an existing disc whose records are read from content at the record's
    // extent; without a parent it is its own.
    CISODirectory(CISOVolume* volume, CISODirectory* parent, IReadStream* content, const std::uint8_t* record,
                  bool locked);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // IDirectory
    bool ImportChildren(std::uint32_t flags) override;                       // slot 13
    void PurgeChildren() override;                                           // slot 14
    IEnum* EnumChildren(std::int32_t kind) override;                         // slot 15
    IFile* AddFileCopy(INode* file) override;                                // slot 16
    IFile* AddFile(IString* name, IReadStream* data) override;               // slot 17
    IDirectory* AddDirectory(IString* name) override;                        // slot 18
    bool RemoveChild(INode* node) override;                                  // slot 19
    // IXADirectory: answered only by the XA class.
    IXAFile* AddXAFile(IString*, IReadStream*, std::uint32_t, std::uint32_t) override { return nullptr; }
    IXAFile* AddXAFileWithSize(IString*, std::int32_t, std::uint64_t, std::uint32_t, std::uint32_t) override
    {
        return nullptr;
    }

    std::int64_t ComputeRecordSize() override;                               // slot 19 of the main table
    void MarkRemoved() override;                                             // slot 20
    // A file of zeros of that size, placed at presetSector, outside the volume's file bytes.
    virtual IFile* AddFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size);  // slot 21
    virtual std::uint64_t GetRoundedMetadataSize();                          // slot 22

    // Adds change to the directory's metadata bytes and passes the change of its rounded
    // size on to its parent, up to the root.
    static void PropagateSizeChange(CISODirectory* directory, std::int64_t change);

    IDirectory* directoryFace() { return static_cast<IXADirectory*>(this); }
    std::int64_t GetMetadataBytes() const { return metadata_; }
    std::int32_t GetFileCount() const { return fileCount_; }
    std::int32_t GetDirectoryCount() const { return directoryCount_; }
    std::int32_t GetChildCount() const { return childCount_; }
    // The counter that an enumerator of that counter index reports: 0 files, 1 directories,
    // 2 children.
    std::int32_t GetCounter(int which) const;
    // Children in insertion order; removed ones are null until purged.
    const std::vector<Ref<CISONode>>& GetChildren() const { return children_; }
    IReadStream* GetContentStream() const { return content_.get(); }
    bool IsRoot() const { return GetParentDirectory() == this; }

protected:
    ~CISODirectory() override = default;
    void append(CISONode* child);  // adopts the caller's reference

    // The classes that an XA directory makes instead; a copy is null for a node of the
    // wrong class.
    virtual CISODirectory* makeDirectory();
    virtual CISOFile* makeCopy(CISONode* node);
    // Appends a made file and counts it; its face with a reference.
    IFile* addFile(CISOFile* file, IString* name);
    static IFile* fileFace(CISOFile* file);

    std::int32_t fileCount_ = 0;
    std::int32_t directoryCount_ = 0;
    std::int32_t childCount_ = 0;
    std::int64_t metadata_ = 0;
    std::vector<Ref<CISONode>> children_;
    Ref<IReadStream> content_;
};

} // namespace orbx

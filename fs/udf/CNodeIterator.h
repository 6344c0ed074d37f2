#pragma once
// One directory of an opened UDF volume, read whole into memory and walked by its File
// Identifier Descriptors (ECMA-167 4/14.4). The file entry of the FID it stands on is read
// when first asked for and kept until the iterator moves.
#include "fs/udf/CFileNode.h"
#include "fs/udf/CNodeInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fs::udf {

class CPartitionSourceSet;

class CNodeIterator final : public CNodeInfo {
public:
    // The directory whose ICB is given; not read until Load.
    CNodeIterator(CNodeIterator* parent, CPartitionSourceSet* sources, std::int32_t partition, std::uint64_t block,
                  std::uint64_t length);
    ~CNodeIterator();
    CNodeIterator(const CNodeIterator&) = delete;
    CNodeIterator& operator=(const CNodeIterator&) = delete;

    void Destroy() override { delete this; }
    std::wstring GetName() override;
    std::uint64_t GetInformationLength() override;
    std::uint64_t GetBlockCount() override;
    std::int32_t GetPartitionIndex() override;
    std::uint64_t GetLocation() override;
    const std::uint8_t* GetModificationTimePtr() override;
    const std::uint8_t* GetAccessTimePtr() override;
    const std::uint8_t* GetAttributeTimePtr() override;
    CEnumExtents* EnumAllocationDescriptors() override;
    bool IsDirectory() override;

    // Reads the directory's data and stands on its first listed entry. Errors of the entry
    // and of its data pass on.
    void Load();
    bool HasCurrent() const { return current_ < end_; }
    bool MoveNext();
    void Rewind();
    // The directory the current entry names, not loaded, owned by the caller; null when the
    // current entry is no directory.
    CNodeIterator* OpenChild();
    // Names separated by "\" or "/", empty ones skipped, compared exactly. A directory's
    // iterator (not loaded), or the iterator of the directory holding the file, standing on
    // it; null when a name is missing or a file is followed by a further name. Owned by the
    // caller.
    CNodeIterator* FindPath(const std::wstring& path);

    CNodeIterator* GetParent() const { return parent_; }
    std::int32_t GetDirectoryPartition() const { return partition_; }
    std::uint64_t GetDirectoryBlock() const { return block_; }

private:
    bool advance();
    void skipUnlisted();
    std::size_t fidSize() const;
    std::uint64_t directoryBlockSize() const;
    CFileNode* node();

    CNodeIterator* parent_;
    CPartitionSourceSet* sources_;
    std::int32_t partition_;
    std::uint64_t block_;
    std::uint64_t length_;
    std::unique_ptr<CFileNode> node_;
    bool nodeTried_ = false;
    std::vector<std::uint8_t> data_;
    std::size_t current_ = 0;
    std::size_t end_ = 0;
};

} // namespace fs::udf

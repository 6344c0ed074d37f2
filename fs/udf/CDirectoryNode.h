#pragma once
// A directory of the UDF writer's tree: a file node whose data is its File Identifier
// Descriptors, kept in memory until the directory is committed. The first FID is the parent
// entry, which points at the directory itself until SetParentLocation names the parent.
#include "fs/udf/CFileNode.h"
#include "fs/udf/FileIdentifier.h"

#include <string>
#include <vector>

namespace fs::udf {

class CDirectoryNode final : public CFileNode {
public:
    explicit CDirectoryNode(UdfVolumeWriter* writer) : CFileNode(writer) {}

    // A new entry gets its parent FID and short descriptors (embedded data with flag 16).
    std::uint32_t Open(std::int32_t partition, std::uint64_t location, std::uint32_t flags) override;
    // Children's FIDs; icbFinal (0-7) marks an ICB that already holds a partition reference
    // and logical block. fs::CUnsupported when the name needs more than 255 bytes.
    std::size_t AddDirectoryFid(const wchar_t* name, std::int32_t partition, std::uint64_t block,
                                std::uint64_t uniqueId, int compression, std::uint8_t icbFinal = 0);
    std::size_t AddFileFid(const wchar_t* name, std::int32_t partition, std::uint64_t block, std::uint64_t uniqueId,
                           int compression, std::uint8_t icbFinal = 0);
    void SetParentLocation(std::int32_t partition, std::uint64_t block, std::uint32_t uniqueId);
    // Child i's ICB block and partition; its extent length stays.
    void SetChildLocation(std::size_t i, std::int32_t partition, std::uint64_t block);
    // Child i renamed; fs::CUnsupported when the name needs more than 255 bytes.
    void SetChildName(std::size_t i, const wchar_t* name, int compression);
    void SetChildVersion(std::size_t i, std::uint16_t version);
    void ReserveChildren(std::size_t n) { children_.reserve(n); }
    // Commit, then the FIDs go.
    void Close() override;
    void SortChildren();
    std::size_t GetChildCount() const { return children_.size(); }
    const Fid& GetChild(std::size_t i) const { return children_[i]; }
    std::wstring GetChildName(std::size_t i) const;
    // Once: sorts the FIDs, lays them into whole blocks, writes them into the directory's data
    // and registers their completion, then commits the entry.
    void Commit() override;

    // Completion step: each FID's ICB becomes a partition reference and logical block (unless
    // marked final, when the marker is cleared) and its tag is finished.
    static void CompleteFids(CLayoutRegion* region, std::uint64_t block, std::uint64_t length, void* writer,
                             std::uint32_t offset);

private:
    std::size_t addChild(const wchar_t* name, std::uint8_t characteristics, std::int32_t partition,
                         std::uint64_t block, std::uint64_t uniqueId, int compression, std::uint8_t icbFinal);
    void writeData(const std::vector<std::uint8_t>& data);

    bool committed_ = false;
    std::vector<Fid> children_;
};

} // namespace fs::udf

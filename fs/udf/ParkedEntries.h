#pragma once
// File entries of the writer's tree held as the bytes they use, while their blocks in the
// partition regions read from here. The entry of a small file uses about 200 bytes of its
// 2,048: a tree of many files kept as whole blocks would hold ten times what it needs.
//
// Blocks are numbered as in the root region's buffer (windowed regions share it), so that an
// entry is found again whichever partition region opens it. A block read from here is the
// entry's bytes followed by zeros.
#include "fs/IBlockSource.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace fs::udf {

class ParkedEntries final : public IBlockSource {
public:
    explicit ParkedEntries(std::uint64_t blockSize) : blockSize_(blockSize) {}
    ParkedEntries(const ParkedEntries&) = delete;
    ParkedEntries& operator=(const ParkedEntries&) = delete;

    // A copy of the first used bytes (at most a block) of the entry at block, which stood in
    // partition; replaces what was held there.
    void Keep(std::uint64_t block, std::int32_t partition, const std::uint8_t* entry, std::uint32_t used);
    // The whole block into out (one block of bytes), forgotten here; false when none is held.
    bool Take(std::uint64_t block, std::uint8_t* out);
    std::size_t Count() const { return entries_.size(); }
    void Reserve(std::size_t count) { entries_.reserve(count); }

    // Every entry held, in no particular order, edited in place: visit(block, partition,
    // bytes, used).
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (auto& [block, entry] : entries_)
            visit(block, std::int32_t(entry.partition), entry.bytes.get(), std::uint32_t(entry.used));
    }

    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return kNoBlock; }
    std::uint64_t GetBlockSize() override { return blockSize_; }
    // A block that holds no entry reads as zeros.
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override;

private:
    struct Entry {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint16_t used;
        std::int8_t partition;
    };
    std::uint64_t blockSize_;
    std::unordered_map<std::uint64_t, Entry> entries_;
};

} // namespace fs::udf

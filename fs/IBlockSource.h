#pragma once
// A reader of numbered blocks of one size: a disc, an image file, a partition of a volume, or
// a block buffer. Block sources are not reference counted and are not owned by whoever reads
// them; the one that maps a source into a buffer keeps it alive as long as the buffer reads it.
#include <cstdint>

namespace fs {

// The block number or count that means none, or no bound.
inline constexpr std::uint64_t kNoBlock = ~std::uint64_t(0);

class IBlockSource {
public:
    virtual std::uint64_t GetFirstBlock() = 0;
    virtual std::uint64_t GetBlockCount() = 0;
    // Bytes per block.
    virtual std::uint64_t GetBlockSize() = 0;
    // Fills buffer (count x block size bytes) with the blocks [first, first + count).
    // A source that cannot deliver all of them throws fs::CException; a block buffer
    // instead leaves the caller's bytes untouched for a range outside itself.
    virtual void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) = 0;

protected:
    ~IBlockSource() = default;
};

} // namespace fs

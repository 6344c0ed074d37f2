#pragma once
// The receiver of a layout region's blocks (FlushWritten, ImportExistingBlocks), installed on
// the region by its owner: runs are handed over in batches, each run at most GetLargestRun
// blocks long.
#include "fs/IBlockBuffer.h"

#include <cstdint>

namespace fs {

class IBlockSink {
public:
    virtual std::uint64_t GetLargestRun() = 0;
    virtual void BeginBatch() = 0;
    // The blocks [first, first + length) of buffer, to go to runFirst.
    virtual void TakeRun(std::uint64_t runFirst, IBlockBuffer* buffer, std::uint64_t first, std::uint64_t length) = 0;
    virtual void EndBatch() = 0;

protected:
    ~IBlockSink() = default;
};

} // namespace fs

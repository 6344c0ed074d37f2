#pragma once
// The blocks of one run of a disc (a recorded track) as a block stream, read through the
// drive's internal reader. On audio the stream can correct jitter: it reads overlapping
// chunks of 27 blocks and joins each to the data already delivered where their bytes agree,
// so that samples a drive returns a little early or late neither repeat nor go missing. It
// does so while the drive's read options of the disc type give an overlap; otherwise, and for
// data, it reads straight into the caller's buffer.
#include "driver/ReadRequest.h"
#include "orbx/IBlockReadStream.h"

#include <cstdint>
#include <memory>

namespace orbx {

class ICDReader_Internal;
class IStatusDevice;

class CCDBlockReadStream final : public IBlockReadStream {
public:
    // The run is area's first block and block count; its sector type and selection are asked
    // of the drive for every read. The block size comes from the drive at once (a stream whose
    // probe fails has none and fails every read). status null: the library's default status
    // device. maxTransferBytes is the disc's transfer length, which sets the granularity.
    CCDBlockReadStream(IStatusDevice* status, ICDReader_Internal* reader, const ReadRequest& area,
                       bool jitterCorrection, std::int32_t discType, std::int32_t maxTransferBytes);
    CCDBlockReadStream(const CCDBlockReadStream&) = delete;
    CCDBlockReadStream& operator=(const CCDBlockReadStream&) = delete;

    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    // 0 and 26; any other number leaves out as it was.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    void* QuerySource(std::int32_t interfaceNumber) override;                // slot 3
    std::uint64_t GetBlockSize() override { return blockSize_; }             // slot 4
    std::uint64_t GetBlockCount() override { return blockCount(); }          // slot 5
    std::uint64_t GetSizeInBytes() override { return blockSize_ * blockCount(); }  // slot 6
    // Back to the first block; clears a failure unless the block size is unknown.
    bool Rewind() override;                                                  // slot 7
    // Up to blocks whole blocks, fewer at the end of the run; 0 at the end and on failure, when
    // the position stays and what reached the buffer counts for nothing. A failed stream
    // answers 0 until Rewind. The drive's jitter overlap is read anew on every call.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;         // slot 8
    // Forgets the chunk in hand; refused, position unchanged, past the end of the run.
    bool Skip(std::uint64_t blocks) override;                                // slot 9
    bool IsEOF() override { return position_ == GetSizeInBytes(); }          // slot 10
    bool HasFailed() override { return failed_; }                            // slot 11
    bool IsReadable() override { return !failed_; }                         // slot 12
    std::uint64_t GetPosition() override;                                    // slot 13
    std::uint64_t GetPositionInBytes() override { return position_; }        // slot 14
    std::uint64_t GetReadGranularity() override { return granularity_; }     // slot 15

    // What a failed block read does from the next read on; the track's read-error mode.
    void SetErrorHandler(ReadErrorHandler handler) { area_.errorHandler = handler; }

    // Blocks of one jitter-correction chunk.
    static constexpr std::int64_t kChunkBlocks = 27;

private:
    ~CCDBlockReadStream();

    std::uint64_t blockCount() const { return static_cast<std::uint64_t>(area_.count); }
    std::int64_t overlapBytes() const;
    std::int64_t firstBlock() const { return area_.lba; }
    std::int64_t endBlock() const { return area_.lba + area_.count; }
    // One drive read of count blocks from lba into destination; the whole blocks it gave.
    bool readBlocks(void* destination, std::uint64_t size, std::int64_t lba, std::int64_t count,
                    std::int64_t& blocksRead);
    std::uint64_t readPlain(std::uint8_t* out, std::uint64_t blocks);
    std::uint64_t readCorrectingJitter(std::uint8_t* out, std::uint64_t blocks);
    std::int64_t findMatch(std::int64_t bytes, std::int64_t window) const;
    void failAt(std::int64_t lba);

    volatile std::int32_t references_ = 1;
    IStatusDevice* status_;
    ICDReader_Internal* reader_;
    bool failed_ = false;
    std::uint64_t position_ = 0;
    ReadRequest area_;
    std::int32_t discType_;
    std::uint64_t blockSize_ = 0;
    std::uint64_t granularity_ = 1;
    bool jitterCorrection_;
    std::int64_t overlap_ = 0;
    std::unique_ptr<std::uint8_t[]> current_;  // the chunk the cache lies in
    std::unique_ptr<std::uint8_t[]> spare_;    // the next chunk is read into this one
    std::int64_t cacheOffset_ = 0;             // bytes into current_
    std::int64_t cacheFirst_ = 0;
    std::int64_t cacheCount_ = 0;
    std::int64_t expectedOffset_ = 0;
    std::int64_t lastMatchOffset_ = 0;
    std::int64_t nextBlock_ = 0;
    std::int64_t fetched_ = 0;
};

} // namespace orbx

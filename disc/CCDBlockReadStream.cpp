/*
 * Delivers a run of disc blocks in order, either straight into the caller's buffer or through
 * overlapping chunks that are joined where their bytes agree. Read chooses the path on each call
 * from the drive's current overlap, and it alone advances the position after a delivery; the two
 * path methods return the number of blocks they placed. The jitter path keeps the last chunk in
 * current_ as a cache and reads the next into spare_, swapping them once the join is found. A
 * failure is sticky: further reads return 0 until Rewind resets the state.
 */
#include "disc/CCDBlockReadStream.h"

#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ReaderCaps.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace orbx {

namespace {

constexpr std::int32_t kReadFailedAt = -59;   // "Could not read from disc. (Sector %d_LBA%)"
constexpr std::int32_t kNoJitterMatch = 69;   // "Jitter Correction:No match found for sectors ..."
constexpr std::int32_t kReadMessageContext = 23;
constexpr std::int32_t kErrorLevel = 1;
constexpr std::int32_t kDebugLevel = 2;
// Reads of one chunk start within one call before the disc counts as unreadable there.
constexpr int kMaxChunkReads = 16;
// From this many repeats on, the head is moved a whole chunk back instead of to block 0.
constexpr int kFarHeadMoveAfter = 10;

std::uint32_t low32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// Rounds towards minus infinity, so that a remainder is never negative.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division rounds towards zero. For -1176 and 2352 it gives 0 with remainder -1176, which
    // would point before the chunk; this gives -1, leaving a remainder of 1176.
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

CCDBlockReadStream::CCDBlockReadStream(IStatusDevice* status, ICDReader_Internal* reader, const ReadRequest& area,
                                       bool jitterCorrection, std::int32_t discType, std::int32_t maxTransferBytes)
    : status_(status), reader_(reader), area_(area), discType_(discType), jitterCorrection_(jitterCorrection)
{
    // Either branch leaves a reference that the destructor gives back.
    if (status_)
        status_->AddRef();
    else
        status_ = ORBX_GetDefaultStatusDevice();
    if (reader_)
        reader_->AddRef();
    nextBlock_ = area_.lba;

    std::uint32_t size = 0;
    // A call without a buffer asks only for the block size. The order matters: the reader is
    // tested for null before it is used. A failed probe leaves blockSize_ at 0, which Rewind, Skip
    // and GetPosition check before they divide or clear a failure.
    failed_ = !reader_ || area_.count < 0 || !reader_->ReadSectors(discType_, nullptr, 0, &area_, nullptr, &size) ||
              size == 0;
    blockSize_ = failed_ ? 0 : size;

    ReadOptions options{};
    // The buffers are made even if the overlap is 0 now, because Read may find a larger one later.
    // If the options cannot be had here, current_ stays null and Read keeps to plain reading.
    if (blockSize_ != 0 && jitterCorrection_ && reader_->GetReadOptions(discType_, &options)) {
        overlap_ = options.jitterOverlap;
        const std::size_t bytes = static_cast<std::size_t>(kChunkBlocks * blockSize_);
        current_ = std::make_unique<std::uint8_t[]>(bytes);  // zero-filled
        spare_ = std::make_unique<std::uint8_t[]>(bytes);
        expectedOffset_ = lastMatchOffset_ = overlapBytes();
    }
    // Whole blocks per transfer: 65536 bytes with blocks of 2352 give 27. A transfer length below
    // one block, or an unknown block size, gives 1.
    const std::int64_t quotient = blockSize_ ? std::int64_t(maxTransferBytes) / std::int64_t(blockSize_) : 0;
    granularity_ = quotient > 0 ? static_cast<std::uint64_t>(quotient) : 1;
}

CCDBlockReadStream::~CCDBlockReadStream()
{
    if (reader_)
        reader_->Release();
    if (status_)
        status_->Release();
}

std::int32_t CCDBlockReadStream::AddRef()
{
    return InterlockedIncrement(reinterpret_cast<volatile LONG*>(&references_));
}

std::int32_t CCDBlockReadStream::Release()
{
    // The decremented value is kept in a local because the members are gone after delete.
    const std::int32_t n = InterlockedDecrement(reinterpret_cast<volatile LONG*>(&references_));
    if (n == 0)
        delete this;
    return n;
}

bool CCDBlockReadStream::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber != iid::Main && interfaceNumber != iid::BlockReadStream)
        return false;
    *out = static_cast<IBlockReadStream*>(this);
    AddRef();
    return true;
}

void* CCDBlockReadStream::QuerySource(std::int32_t interfaceNumber)
{
    void* source = nullptr;
    // Passes the question on to the reader; a refusal gives null, whatever was left in source.
    if (reader_ && !reader_->QueryInterface(interfaceNumber, &source))
        source = nullptr;
    return source;
}

// Where the last block already fetched should begin in the next chunk. A chunk starts overlap_
// blocks before nextBlock_, so with an overlap of 3 and blocks of 2352 bytes, block nextBlock_ - 1
// lies 2 blocks in, at byte 4704. Overlaps of 1, 0 and below give 0.
std::int64_t CCDBlockReadStream::overlapBytes() const
{
    return static_cast<std::int64_t>(blockSize_) * std::max<std::int64_t>(overlap_ - 1, 0);
}

std::uint64_t CCDBlockReadStream::GetPosition()
{
    return blockSize_ ? (position_ + blockSize_ - 1) / blockSize_ : 0;
}

bool CCDBlockReadStream::Rewind()
{
    // An empty cache makes the next chunk count as a first one, taken without looking for a join.
    cacheCount_ = 0;
    cacheOffset_ = 0;
    failed_ = blockSize_ == 0;
    position_ = 0;
    expectedOffset_ = overlapBytes();
    if (current_) {
        const std::size_t bytes = static_cast<std::size_t>(kChunkBlocks * blockSize_);
        std::memset(current_.get(), 0, bytes);
        std::memset(spare_.get(), 0, bytes);
    }
    nextBlock_ = firstBlock();
    fetched_ = 0;
    return !failed_;
}

bool CCDBlockReadStream::Skip(std::uint64_t blocks)
{
    cacheOffset_ = 0;
    cacheCount_ = 0;
    expectedOffset_ = lastMatchOffset_ = overlapBytes();
    // Comparing with the blocks left avoids an overflow in position plus blocks. In a run of 100
    // at block 90, skipping 10 is allowed and reaches the end, 11 is refused. The size is tested
    // first, since it is the divisor.
    if (blockSize_ == 0 || blocks > blockCount() - position_ / blockSize_)
        return false;
    position_ += blockSize_ * blocks;
    nextBlock_ += static_cast<std::int64_t>(blocks);
    fetched_ += static_cast<std::int64_t>(blocks);
    return true;
}

std::uint64_t CCDBlockReadStream::Read(void* buffer, std::uint64_t blocks)
{
    if (failed_ || blocks == 0)
        return 0;
    ReadOptions options{};
    // A changed overlap moves the place where the join is expected, so the drift learned with the
    // old one is dropped.
    if (reader_->GetReadOptions(discType_, &options) && options.jitterOverlap != overlap_) {
        overlap_ = options.jitterOverlap;
        expectedOffset_ = lastMatchOffset_ = overlapBytes();
    }
    // A negative overlap from the host reads plainly, as none does.
    auto* out = static_cast<std::uint8_t*>(buffer);
    const std::uint64_t delivered =
        overlap_ > 0 && jitterCorrection_ && current_ ? readCorrectingJitter(out, blocks) : readPlain(out, blocks);
    // Blocks may already have been copied, but the position stays and the caller is told 0.
    if (failed_)
        return 0;
    position_ += blockSize_ * delivered;
    // The answer is in bytes, though the request is in blocks: 2 blocks of 2352 give 4704.
    return blockSize_ * delivered;
}

// Starts from a copy of area_, so the sector type, selection and error handler go with every read.
// Needs a known block size.
bool CCDBlockReadStream::readBlocks(void* destination, std::uint64_t size, std::int64_t lba, std::int64_t count,
                                    std::int64_t& blocksRead)
{
    ReadRequest request = area_;
    request.lba = lba;
    request.count = count;
    // The drive's size argument is 32 bits: a larger buffer offers what it can address.
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() / blockSize_ * blockSize_;
    std::uint32_t bytes = 0, perBlock = 0;
    blocksRead = 0;
    if (!reader_->ReadSectors(discType_, destination, static_cast<std::uint32_t>(std::min(size, limit)), &request,
                              &bytes, &perBlock))
        return false;
    // A trailing partial block is dropped, and the count never exceeds what was asked. A read can
    // therefore succeed with 0 blocks, which callers must treat as a failure or they would loop
    // forever.
    blocksRead = perBlock ? std::min<std::int64_t>(bytes / perBlock, count) : 0;
    return true;
}

void CCDBlockReadStream::failAt(std::int64_t lba)
{
    failed_ = true;
    // The message carries only the low 32 bits of the block number.
    reportMessage(status_, kReadMessageContext, kErrorLevel, kReadFailedAt, {{"LBA", PropertyType::Int, low32(lba)}});
}

std::uint64_t CCDBlockReadStream::readPlain(std::uint8_t* out, std::uint64_t blocks)
{
    const std::int64_t bs = static_cast<std::int64_t>(blockSize_);
    const std::int64_t done = static_cast<std::int64_t>(position_ / blockSize_);
    const std::int64_t current = firstBlock() + done;
    std::uint64_t delivered = 0, remaining = blocks;
    for (;;) {
        // position_ does not move during the loop, so done stays fixed and delivered carries the
        // progress. With 100 blocks, 95 done and 10 asked for, left is 5; after those 5 it is 0
        // and the loop ends with a short delivery.
        const std::int64_t left = area_.count - done - static_cast<std::int64_t>(delivered);
        if (left <= 0)
            break;
        const std::int64_t want = static_cast<std::int64_t>(std::min<std::uint64_t>(remaining, left));
        const std::int64_t lba = current + static_cast<std::int64_t>(delivered);
        std::int64_t got = 0;
        if (!readBlocks(out + delivered * bs, remaining * blockSize_, lba, want, got)) {
            failed_ = true;
            break;
        }
        // A read that succeeds without a block would never get further.
        if (got == 0) {
            failAt(lba);
            break;
        }
        delivered += static_cast<std::uint64_t>(got);
        remaining -= static_cast<std::uint64_t>(got);
        if (remaining == 0)
            break;
    }
    // Jitter correction may take over at the next call (the overlap comes from the host): it
    // then starts where plain reading stopped, as after a Skip.
    cacheOffset_ = 0;
    cacheCount_ = 0;
    expectedOffset_ = lastMatchOffset_ = overlapBytes();
    fetched_ = done + static_cast<std::int64_t>(delivered);
    nextBlock_ = firstBlock() + fetched_;
    return delivered;
}

// Where the last window of the cached data lies in the new chunk: outwards from the expected
// offset one byte at a time, the later position first. -1 when it is nowhere.
std::int64_t CCDBlockReadStream::findMatch(std::int64_t bytes, std::int64_t window) const
{
    // The reference is the tail of the cached data, the last bytes before the join.
    const std::uint8_t* reference = current_.get() + cacheOffset_ + cacheCount_ * std::int64_t(blockSize_) - window;
    const std::uint8_t* chunk = spare_.get();
    const std::int64_t e = expectedOffset_;
    for (std::int64_t i = 0; i < bytes; ++i) {
        const std::int64_t later = e + i, earlier = e - i;
        // Going outwards matters when the same bytes occur in many places, as in silence: the hit
        // nearest the expected offset wins. From 4704 the order is 4704, 4705, 4703, 4706, 4702.
        if (later < bytes - window && std::memcmp(chunk + later, reference, window) == 0)
            return later;
        if (earlier >= 0 && earlier <= bytes - window && std::memcmp(chunk + earlier, reference, window) == 0)
            return earlier;
    }
    return -1;
}

// Serves what it can from the cache, then reads chunks until the request is met, the run is used
// up or a read fails. After a failure the count returned is partial, and Read discards it.
std::uint64_t CCDBlockReadStream::readCorrectingJitter(std::uint8_t* out, std::uint64_t blocks)
{
    const std::int64_t bs = static_cast<std::int64_t>(blockSize_);
    const std::int64_t callerBlock = firstBlock() + static_cast<std::int64_t>(position_ / blockSize_);
    // Not past the end of the run, as plain reading.
    const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::uint64_t>(blocks, blockCount())),
                                                  endBlock() - callerBlock);
    if (n <= 0)
        return 0;

    std::int64_t delivered = 0, remaining = n;
    // If the cache holds blocks 0 to 26 and the caller stands at block 10 asking for 20, 17 come
    // from here and 3 remain for the loop.
    if (cacheCount_ > 0 && callerBlock >= cacheFirst_ && callerBlock < cacheFirst_ + cacheCount_) {
        const std::int64_t k = std::min(cacheCount_ - (callerBlock - cacheFirst_), n);
        std::memcpy(out, current_.get() + cacheOffset_ + (callerBlock - cacheFirst_) * bs, std::size_t(k * bs));
        delivered = k;
        remaining -= k;
    }

    // The compared tail is shorter than a block, which leaves room for the data to shift inside
    // the overlap. For 2352 bytes it is 588, 784 or 1176, growing with the overlap.
    const std::int64_t window = overlap_ == 1 ? bs / 4 : overlap_ == 2 ? bs / 3 : bs / 2;
    const std::int64_t chunkCapacity = kChunkBlocks * bs;
    bool haveLastStart = false;
    std::int64_t lastStart = 0;
    int repeats = 0;
    // A chunk is read only for blocks still wanted: the cache may hold blocks the caller has
    // not taken yet, and a new chunk replaces it.
    while (!failed_ && remaining > 0 && area_.count - fetched_ > 0) {
        // With nextBlock_ at 27 and an overlap of 3 the chunk covers blocks 24 to 50, of which 24
        // are new. Near either end of the run it is cut to fit.
        const std::int64_t chunkStart = std::max(nextBlock_ - overlap_, firstBlock());
        const std::int64_t chunkLength = std::min(endBlock() - chunkStart, kChunkBlocks);
        // The same start again means the last pass made no headway. The first read has repeats 0
        // and the check stops at 16 before reading, so one start is read at most 16 times in a
        // call.
        if (haveLastStart && chunkStart == lastStart) {
            if (++repeats == kMaxChunkReads) {
                failAt(chunkStart);
                break;
            }
        } else {
            haveLastStart = true;
            lastStart = chunkStart;
            repeats = 0;
        }
        std::int64_t got = 0;
        if (!readBlocks(spare_.get(), std::uint64_t(chunkCapacity), chunkStart, chunkLength, got)) {
            failed_ = true;
            break;
        }
        if (got == 0) {
            failAt(chunkStart);
            break;
        }
        const std::int64_t newBlocks = chunkStart - nextBlock_ + got;
        const std::int64_t bytes = bs * got;

        std::int64_t match = 0, k = 0;
        // Nothing to join to: the chunk is taken as it came and becomes the cache.
        if (cacheCount_ == 0) {
            fetched_ += newBlocks;
            nextBlock_ = chunkStart + got;
            std::swap(current_, spare_);
            cacheFirst_ = chunkStart;
            cacheOffset_ = 0;
            cacheCount_ = got;
            // After a Skip the chunk begins up to the overlap before the caller's block.
            const std::int64_t s = callerBlock + delivered - chunkStart;
            // After a Skip to block 100 with an overlap of 3 the chunk starts at 97, so s is 3 and
            // a full chunk offers 24 blocks.
            k = s >= 0 ? std::clamp<std::int64_t>(std::min(got - s, remaining), 0, remaining) : 0;
            std::memcpy(out + delivered * bs, current_.get() + std::max<std::int64_t>(s, 0) * bs, std::size_t(k * bs));
            // No join was measured, so the expected offset stands in for one in the drift step
            // below.
            match = expectedOffset_;
        } else {
            const std::int64_t p = findMatch(bytes, window);
            if (p < 0) {
                reportMessage(status_, kReadMessageContext, kDebugLevel, kNoJitterMatch,
                              {{"START", PropertyType::Int, low32(chunkStart)},
                               {"END", PropertyType::Int, low32(chunkStart + got)}});
                std::int64_t ignored = 0;
                // The read is made only to move the head before the same chunk is tried again.
                // Repeats 0 to 10 go to block 0, 11 to 15 a chunk back. Overwriting spare_ does no
                // harm because the next pass fills it anew; current_ must stay intact as the
                // reference.
                if (repeats > kFarHeadMoveAfter)
                    readBlocks(spare_.get(), std::uint64_t(chunkCapacity), chunkStart - kChunkBlocks, kChunkBlocks,
                               ignored);
                else
                    readBlocks(spare_.get(), std::uint64_t(chunkCapacity), 0, 1, ignored);
                continue;
            }
            // The tail was found at p, so the block it ends begins at p + window - bs. With p
            // 5920, window 1176 and blocks of 2352 this is 4744, 40 bytes later than the 4704
            // expected for an overlap of 3.
            match = p + window - bs;
            fetched_ += newBlocks;
            nextBlock_ = chunkStart + got;
            std::swap(current_, spare_);
            // The last delivered block begins at byte match of the new chunk; it may begin
            // before the chunk (match < 0), and then the block after it begins inside.
            const std::int64_t q = floorDiv(match, bs);
            const std::int64_t r = match - q * bs;
            // Must run before cacheCount_ changes, as it needs the old last block. In the example
            // q is 2 and r is 40: if the old cache ended at block 26, the new one begins at block
            // 24, 40 bytes into the chunk.
            cacheFirst_ = cacheFirst_ + cacheCount_ - 1 - q;
            cacheOffset_ = r;
            // The shift costs the last block its end: 63504 - 40 bytes hold 26 whole blocks, not
            // 27.
            cacheCount_ = (bytes - r) / bs;
            // Blocks up to q were delivered or cached before, so copying starts at q + 1. Here
            // that is block 27, at byte 40 + 3 * 2352 = 7096, and up to 23 blocks are available.
            k = std::clamp<std::int64_t>(std::min(cacheCount_ - (q + 1), remaining), 0, remaining);
            std::memcpy(out + delivered * bs, current_.get() + r + (q + 1) * bs, std::size_t(k * bs));
        }

        // Follow the drive's drift by a tenth of the difference per chunk.
        const std::int64_t d = expectedOffset_ - (match + lastMatchOffset_) / 2;
        expectedOffset_ -= static_cast<std::int64_t>(static_cast<float>(d) * 0.1f);
        // Keeps the next search start inside the chunk with a whole block after it; a chunk of one
        // block leaves only 0.
        const std::int64_t highest = bytes - bs;
        expectedOffset_ = highest > 0 ? std::clamp<std::int64_t>(expectedOffset_, 0, highest) : 0;
        lastMatchOffset_ = match;
        delivered += k;
        remaining -= k;
    }
    return static_cast<std::uint64_t>(delivered);
}

} // namespace orbx

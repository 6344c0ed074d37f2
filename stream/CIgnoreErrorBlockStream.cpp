/*
 * Serves blocks from one active stream while a second one is skipped along beside it, so that it
 * can take over in the middle of a read. Read tries the whole request first. On a failure, recover
 * goes back to position_ and tries again block by block, and switchToReplacement swaps the two raw
 * pointers. These borrow from primary_ and replacement_, which hold the references. position_
 * counts blocks from the start and moves only when a call succeeds.
 */
#include "stream/CIgnoreErrorBlockStream.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>

namespace orbx {

// Both streams are expected to stand at their first block: position_ starts at 0, and recover
// finds its place again by a rewind and a skip of position_.
CIgnoreErrorBlockStream::CIgnoreErrorBlockStream(IStatusDevice* sd, IBlockReadStream* primary,
                                                 IBlockReadStream* replacement)
    : statusDevice_(holdStatusDevice(sd)), active_(primary), other_(replacement), primary_(primary),
      replacement_(replacement)
{
    if (primary_ && primary_->HasFailed())
        switchToReplacement();
}

// One way until Rewind: once the replacement is active the first test fails, so a failure of the
// replacement itself cannot switch back.
bool CIgnoreErrorBlockStream::switchToReplacement()
{
    if (!primary_ || !replacement_ || active_ != primary_.get() ||
        primary_->GetBlockCount() != replacement_->GetBlockCount() || replacement_->HasFailed())
        return false;
    active_ = replacement_.get();
    other_ = primary_.get();
    return true;
}

// Reads answer in bytes, so a short last block is rounded up: 10000 bytes in blocks of 8192 count
// as 2.
void CIgnoreErrorBlockStream::advance(std::uint64_t bytes)
{
    std::uint64_t blockSize = GetBlockSize();
    if (blockSize)
        position_ += (bytes + blockSize - 1) / blockSize;
}

std::uint64_t CIgnoreErrorBlockStream::recover(unsigned char* buffer, std::uint64_t blocks)
{
    if (!active_->Rewind()) {
        if (!switchToReplacement())
            return 0;
        return active_->Read(buffer, blocks);
    }
    if (position_ && !active_->Skip(position_)) {
        if (!switchToReplacement())
            return 0;
        return active_->Read(buffer, blocks);
    }
    const std::uint64_t blockSize = GetBlockSize();
    std::uint64_t got = 0;
    std::uint64_t j = 0;
    // Single blocks make j the index of the first bad one. A 0 without a failure does not stop the
    // loop.
    for (; j < blocks; ++j) {
        std::uint64_t one = active_->Read(buffer + j * blockSize, 1);
        if (one == 0 && active_->HasFailed())
            break;
        got += one;
    }
    if (j == blocks) {
        other_->Skip(blocks);
        return got;
    }
    if (switchToReplacement()) {
        // The replacement stands where the stream stood before this read.
        replacement_->Skip(j);
        // With 4 blocks asked for and the third bad, j is 2: the replacement passes over 2 blocks
        // and fills the last 2 places in the buffer.
        got += replacement_->Read(buffer + j * blockSize, blocks - j);
    }
    return got;
}

std::uint64_t CIgnoreErrorBlockStream::Read(void* buffer, std::uint64_t blocks)
{
    if (!active_)
        return 0;
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t got = active_->Read(out, blocks);
    if (!active_->HasFailed()) {
        advance(got);
        if (other_)
            other_->Skip(blocks);
        return got;
    }
    // Also when the failing read delivered the blocks before the bad one: they are read
    // again, so that the stream never ends in a failure the replacement could cover.
    got = recover(out, blocks);
    if (active_->HasFailed())
        return 0;
    advance(got);
    return got;
}

bool CIgnoreErrorBlockStream::Skip(std::uint64_t blocks)
{
    if (!active_)
        return false;
    // Done before the active stream's own skip, so that after a switch the replacement already
    // stands past these blocks.
    bool otherSkipped = other_ && other_->Skip(blocks);
    if (active_->Skip(blocks)) {
        position_ += blocks;
        return true;
    }
    if (switchToReplacement() && otherSkipped) {
        position_ += blocks;
        return true;
    }
    return false;
}

bool CIgnoreErrorBlockStream::Rewind()
{
    // Set before the rewinds, since switchToReplacement acts only while the primary is active.
    active_ = primary_.get();
    other_ = replacement_.get();
    position_ = 0;
    if (!active_)
        return false;
    bool replacementRewound = replacement_ && replacement_->Rewind();
    if (primary_->Rewind())
        return true;
    switchToReplacement();
    return replacementRewound;
}

void* CIgnoreErrorBlockStream::QuerySource(std::int32_t n) { return primary_ ? primary_->QuerySource(n) : nullptr; }
std::uint64_t CIgnoreErrorBlockStream::GetBlockSize() { return primary_ ? primary_->GetBlockSize() : 0; }
std::uint64_t CIgnoreErrorBlockStream::GetBlockCount() { return primary_ ? primary_->GetBlockCount() : 0; }
std::uint64_t CIgnoreErrorBlockStream::GetSizeInBytes() { return primary_ ? primary_->GetSizeInBytes() : 0; }
bool CIgnoreErrorBlockStream::IsEOF() { return !active_ || active_->IsEOF(); }
bool CIgnoreErrorBlockStream::HasFailed() { return active_ && active_->HasFailed(); }
bool CIgnoreErrorBlockStream::IsReadable() { return active_ && active_->IsReadable(); }
std::uint64_t CIgnoreErrorBlockStream::GetPosition() { return position_; }
std::uint64_t CIgnoreErrorBlockStream::GetPositionInBytes()
{
    // The byte position is capped because the last block may be short: with 10000 bytes, block
    // position 2 gives 10000, not 16384.
    return std::min(position_ * GetBlockSize(), GetSizeInBytes());
}
std::uint64_t CIgnoreErrorBlockStream::GetReadGranularity()
{
    return primary_ ? primary_->GetReadGranularity() : kNoReadGranularity;
}

} // namespace orbx

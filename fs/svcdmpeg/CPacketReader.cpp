#include "fs/svcdmpeg/CPacketReader.h"

#include "fs/svcdmpeg/PackParsing.h"

#include <algorithm>
#include <cstring>

namespace svcdmpeg {

void CPacketReader::Open(orbx::IReadStream* source, std::int32_t blockSize,
                         std::uint32_t userValue, CStreamTable* table)
{
    Close();
    source_ = orbx::Ref<orbx::IReadStream>(source);
    blockSize_ = std::max(blockSize, 1);
    capacity_ = 2 * blockSize_;
    buffer_.assign(std::size_t(capacity_), 0);
    userValue_ = userValue;
    table_ = table;
    bytesHeld_ = 0;
    currentPacketLength_ = 0;
    currentPacket_ = buffer_.data();
    currentPacketOffset_ = 0;
    bufferOffset_ = 0;
    sourceFailed_ = false;
}

void CPacketReader::Close()
{
    source_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
    bytesHeld_ = 0;
    currentPacket_ = nullptr;
    currentPacketLength_ = 0;
}

bool CPacketReader::Rewind()
{
    bytesHeld_ = 0;
    bufferOffset_ = 0;
    currentPacketOffset_ = 0;
    currentPacketLength_ = 0;
    currentPacket_ = buffer_.data();
    sourceFailed_ = false;
    return source_ && source_->Rewind();
}

void CPacketReader::Drop(std::int32_t count)
{
    count = std::clamp(count, 0, bytesHeld_);
    if (count == 0)
        return;
    std::memmove(buffer_.data(), buffer_.data() + count, std::size_t(bytesHeld_ - count));
    bytesHeld_ -= count;
    bufferOffset_ += std::uint64_t(count);
}

std::int32_t CPacketReader::ReadMore()
{
    const std::int32_t want = std::min(blockSize_, capacity_ - bytesHeld_);
    if (want <= 0 || !source_)
        return 0;
    const std::uint32_t got = source_->Read(buffer_.data() + bytesHeld_, std::uint32_t(want));
    bytesHeld_ += std::int32_t(got);
    if (source_->HasFailed()) {
        sourceFailed_ = true;
        return -1;
    }
    return std::int32_t(got);
}

bool CPacketReader::Fill()
{
    return ReadMore() >= 0 && bytesHeld_ > 0;
}

bool CPacketReader::ReadPacket(CPacketInfo* out)
{
    if (!source_) {
        out->Zero();
        return false;
    }
    // The previous packet's bytes leave the buffer.
    const std::uint64_t previousEnd = currentPacketOffset_ + std::uint64_t(currentPacketLength_);
    Drop(previousEnd > bufferOffset_ ? std::int32_t(std::min<std::uint64_t>(
                                           previousEnd - bufferOffset_, std::uint64_t(bytesHeld_)))
                                     : 0);
    currentPacket_ = buffer_.data();
    currentPacketOffset_ = bufferOffset_;
    currentPacketLength_ = 0;
    if (!Fill()) {
        out->Zero();
        return false;
    }

    PackParseResult result{};
    for (;;) {
        ParsePack(out, &result, buffer_.data(), bytesHeld_, bufferOffset_, table_, ParseAll);
        if (result.code == ParseComplete)
            break;
        // More data cannot come into a full buffer, so a pack that wants more from its start
        // never completes: its bytes are as unusable as bytes that hold no pack, and what
        // lies behind them is still to be read.
        const bool neverComplete = result.code == ParseIncomplete && bytesHeld_ == capacity_ &&
                                   result.packetOffset == bufferOffset_;
        if (result.code == ParseNothing || neverComplete)
            Drop(std::min(bytesHeld_, blockSize_));
        else
            Drop(result.packetOffset > bufferOffset_
                     ? std::int32_t(std::min<std::uint64_t>(result.packetOffset - bufferOffset_,
                                                            std::uint64_t(bytesHeld_)))
                     : 0);
        const std::int32_t arrived = ReadMore();
        if (arrived < 0 || bytesHeld_ == 0) {
            out->Zero();
            return false;
        }
        if (arrived == 0 && result.packetOffset == bufferOffset_)
            break;
    }
    if (result.code == ParseIncomplete || result.code == ParseNothing) {
        out->Zero();
        return false;
    }
    currentPacketOffset_ = result.packetOffset;
    currentPacketLength_ = std::int32_t(result.packetLength);
    currentPacket_ = buffer_.data() + (result.packetOffset - bufferOffset_);
    return true;
}

} // namespace svcdmpeg

#pragma once
// A block stream over bytes in memory that can fail at a chosen block: reading that block
// fails the stream until Rewind; the failure stays for failCount rewinds of the failed
// stream, then goes away. It counts its rewinds, its requests and the largest one, and
// keeps the address of the memory of the last one; it takes memory at any address only when
// told so.
#include "core/CInterface_Impl.h"
#include "orbx/IBlockReadStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace streamtest {

class FakeBlockStream final : public orbx::CInterface_Impl<orbx::IBlockReadStream, 26> {
public:
    static constexpr std::uint64_t kNever = ~0ull;

    FakeBlockStream(std::vector<unsigned char> bytes, std::uint64_t blockSize, std::uint64_t failAt = kNever,
                    int failCount = 1 << 30)
        : bytes_(std::move(bytes)), blockSize_(blockSize), failAt_(failAt), failCount_(failCount)
    {
    }

    int rewinds = 0;
    int requests = 0;
    std::uint64_t largestRequest = 0;
    const void* lastBuffer = nullptr;
    bool takesAnyBuffer = false;
    std::uint64_t granularity = orbx::kNoReadGranularity;
    // Blocks announced beyond the bytes: a part that ends short of its own count.
    std::uint64_t unreadableTail = 0;

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override
    {
        if (interfaceNumber == orbx::kBlockSourceTakesAnyBuffer && !takesAnyBuffer) {
            *out = nullptr;
            return false;
        }
        if (interfaceNumber == orbx::kBlockSourceTakesAnyBuffer)
            interfaceNumber = 26;
        return CInterface_Impl::QueryInterface(interfaceNumber, out);
    }

    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return blockSize_; }
    std::uint64_t GetBlockCount() override { return held() + unreadableTail; }
    std::uint64_t GetSizeInBytes() override { return bytes_.size(); }
    bool Rewind() override
    {
        ++rewinds;
        if (failed_ && --failCount_ <= 0)
            failAt_ = kNever;
        failed_ = false;
        block_ = 0;
        return true;
    }
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override
    {
        ++requests;
        largestRequest = std::max(largestRequest, blocks);
        lastBuffer = buffer;
        std::uint64_t delivered = 0;
        auto* out = static_cast<unsigned char*>(buffer);
        while (blocks-- > 0 && !failed_ && block_ < held()) {
            if (block_ == failAt_) {
                failed_ = true;
                break;
            }
            std::uint64_t from = block_ * blockSize_;
            std::uint64_t n = std::min<std::uint64_t>(blockSize_, bytes_.size() - from);
            std::memcpy(out + delivered, bytes_.data() + from, n);
            delivered += n;
            ++block_;
        }
        return delivered;
    }
    bool Skip(std::uint64_t blocks) override
    {
        if (block_ + blocks > GetBlockCount())
            return false;
        block_ += blocks;
        return true;
    }
    bool IsEOF() override { return block_ >= held(); }
    bool HasFailed() override { return failed_; }
    bool IsReadable() override { return true; }
    std::uint64_t GetPosition() override { return block_; }
    std::uint64_t GetPositionInBytes() override { return std::min<std::uint64_t>(block_ * blockSize_, bytes_.size()); }
    std::uint64_t GetReadGranularity() override { return granularity; }

private:
    std::uint64_t held() const { return (bytes_.size() + blockSize_ - 1) / blockSize_; }

    std::vector<unsigned char> bytes_;
    std::uint64_t blockSize_;
    std::uint64_t failAt_;
    int failCount_;
    bool failed_ = false;
    std::uint64_t block_ = 0;
};

} // namespace streamtest

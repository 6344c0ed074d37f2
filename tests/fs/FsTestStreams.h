#pragma once
// Small fakes for the fs tests: a byte stream over memory that counts its rewinds and skips,
// a block source over memory that fails at chosen blocks, and the bytes of a test image.
#include "core/CInterface_Impl.h"
#include "fs/CException.h"
#include "fs/IBlockSource.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace fstest {

using Bytes = std::vector<std::uint8_t>;

// byte j of block b of a pattern: distinct per block, so a block read from the wrong place shows.
inline Bytes patternBlocks(std::uint64_t first, std::uint64_t count, std::uint64_t blockSize)
{
    Bytes out(count * blockSize);
    for (std::uint64_t b = 0; b < count; ++b)
        for (std::uint64_t j = 0; j < blockSize; ++j)
            out[b * blockSize + j] = static_cast<std::uint8_t>(((first + b) * 31 + j * 7 + 1) & 0xFF);
    return out;
}

class BytesReadStream final : public orbx::CInterface_Impl<orbx::IReadStream, orbx::iid::ReadStream> {
public:
    explicit BytesReadStream(Bytes bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        std::uint64_t n = std::min<std::uint64_t>(length, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ >= bytes_.size(); }
    bool HasFailed() override { return false; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override
    {
        return length <= bytes_.size() - position_ && Read(buffer, length) == length;
    }
    bool Skip(std::uint32_t length) override
    {
        if (length > bytes_.size() - position_)
            return false;
        position_ += length;
        skipped += length;
        return true;
    }
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool Rewind() override
    {
        position_ = 0;
        ++rewinds;
        return true;
    }
    bool IsReadable() override { return true; }

    int rewinds = 0;
    std::uint64_t skipped = 0;

private:
    Bytes bytes_;
    std::uint64_t position_ = 0;
};

// Blocks over memory; the blocks in failing throw fs::CException when read.
class MemoryBlockSource final : public fs::IBlockSource {
public:
    MemoryBlockSource(Bytes bytes, std::uint64_t blockSize) : bytes_(std::move(bytes)), blockSize_(blockSize) {}

    std::uint64_t GetFirstBlock() override { return 0; }
    std::uint64_t GetBlockCount() override { return bytes_.size() / blockSize_; }
    std::uint64_t GetBlockSize() override { return blockSize_; }
    void ReadBlocks(std::uint64_t first, void* buffer, std::uint64_t count) override
    {
        ++reads;
        for (std::uint64_t b = first; b < first + count; ++b)
            if (failing.count(b) || b >= GetBlockCount())
                throw fs::CException();
        std::memcpy(buffer, bytes_.data() + first * blockSize_, count * blockSize_);
    }

    std::uint8_t* block(std::uint64_t b) { return bytes_.data() + b * blockSize_; }

    std::set<std::uint64_t> failing;
    int reads = 0;

private:
    Bytes bytes_;
    std::uint64_t blockSize_;
};

// A file of the shared test data (a path below it, such as "libcdio/test-udf1.iso").
inline Bytes testDataFile(const std::string& relative)
{
    Bytes out;
    std::string path = std::string("Z:") + ORBX_TESTDATA_DIR + "/" + relative;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return out;
}

} // namespace fstest

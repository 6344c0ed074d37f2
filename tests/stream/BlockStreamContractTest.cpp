// The block-stream contract over the block streams of this layer: a size that is no
// multiple of the block size, a short last block counted whole, skips to and past the
// block count.
#include "StreamTestSupport.h"

#include "orbx/OrbxExports.h"
#include "stream/CBufferReadStream.h"
#include "stream/CFileBlockStream.h"
#include "stream/CNormal2BlockStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace orbx;
using namespace streamtest;

namespace {

constexpr std::size_t kSize = 3 * 8192 + 100;

struct Variant {
    const char* name;
    std::function<Ref<IBlockReadStream>()> make;
    std::uint64_t blockSize;
};

class BlockStreams : public ::testing::Test {
protected:
    BlockStreams() : data_(pattern(kSize)), file_(dir_.write(L"blocks.bin", data_)) {}

    std::vector<Variant> variants()
    {
        return {
            {"file", [this] {
                 return Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, wstr(file_).get()));
             }, 8192},
            {"bytes in 2048", [this] {
                 Ref<IReadStream> m = Ref<IReadStream>::adopt(
                     new CBufferReadStream(nullptr, data_.data(), static_cast<std::uint32_t>(kSize), nullptr));
                 return Ref<IBlockReadStream>::adopt(new CNormal2BlockStream(nullptr, m.get(), 2048));
             }, 2048},
        };
    }

    std::vector<unsigned char> data_;
    TempDir dir_;
    std::wstring file_;
};

TEST_F(BlockStreams, ReadBlockByBlockWithAShortLastBlock)
{
    for (const Variant& v : variants()) {
        Ref<IBlockReadStream> s = v.make();
        std::uint64_t count = (kSize + v.blockSize - 1) / v.blockSize;
        EXPECT_EQ(s->GetBlockSize(), v.blockSize) << v.name;
        EXPECT_EQ(s->GetBlockCount(), count) << v.name;
        EXPECT_EQ(s->GetSizeInBytes(), kSize) << v.name;
        AlignedBuffer buffer(std::size_t(v.blockSize));
        std::vector<unsigned char> all;
        while (std::uint64_t n = s->Read(buffer.data(), 1))
            all.insert(all.end(), buffer.data(), buffer.data() + n);
        EXPECT_EQ(all, data_) << v.name;
        EXPECT_EQ(s->GetPosition(), count) << v.name;
        EXPECT_EQ(s->GetPositionInBytes(), kSize) << v.name;
        EXPECT_TRUE(s->IsEOF()) << v.name;
        EXPECT_FALSE(s->HasFailed()) << v.name;
    }
}

TEST_F(BlockStreams, SkipsToTheBlockCountAndNoFurther)
{
    for (const Variant& v : variants()) {
        std::uint64_t count = (kSize + v.blockSize - 1) / v.blockSize;
        Ref<IBlockReadStream> s = v.make();
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(s->Skip(count + 1)) << v.name;
        EXPECT_EQ(ORBX_GetLastError(), -21) << v.name;
        EXPECT_EQ(s->GetPositionInBytes(), 0u) << v.name;
        EXPECT_TRUE(s->Skip(1)) << v.name;
        AlignedBuffer buffer(std::size_t(v.blockSize));
        ASSERT_EQ(s->Read(buffer.data(), 1), v.blockSize) << v.name;
        EXPECT_EQ(std::memcmp(buffer.data(), data_.data() + v.blockSize, std::size_t(v.blockSize)), 0) << v.name;
        EXPECT_TRUE(s->Skip(count - 2)) << v.name;
        EXPECT_TRUE(s->IsEOF()) << v.name;
        EXPECT_EQ(s->GetPositionInBytes(), kSize) << v.name;
        EXPECT_TRUE(s->Rewind()) << v.name;
        EXPECT_EQ(s->GetPosition(), 0u) << v.name;
        EXPECT_EQ(s->GetReadGranularity(), kNoReadGranularity) << v.name;
    }
}

} // namespace

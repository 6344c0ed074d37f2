// The two streams without a source: zeros of a given count and the bytes of a memory block.
#include "stream/CBufferReadStream.h"
#include "stream/CNullStream.h"

#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using namespace orbx;

namespace {

TEST(NullStream, DeliversZerosUpToItsSizeAndRefusesPastIt)
{
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1, 5000));
    std::vector<unsigned char> buffer(8192, 0xAA);
    EXPECT_EQ(s->Read(buffer.data(), 8192), 5000u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 5000, [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(buffer[5000], 0xAA);
    EXPECT_TRUE(s->IsEOF());
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(s->Skip(1));
    EXPECT_EQ(ORBX_GetLastError(), -21);
    EXPECT_EQ(s->GetPosition(), 5000u);
    EXPECT_FALSE(s->HasFailed());
}

TEST(NullStream, EmptyProductAndSaturatedProduct)
{
    Ref<IReadStream> empty = Ref<IReadStream>::adopt(new CNullStream(nullptr, 0, 12345));
    unsigned char b[4];
    EXPECT_TRUE(empty->IsEOF());
    EXPECT_EQ(empty->Read(b, 4), 0u);
    Ref<IReadStream> huge = Ref<IReadStream>::adopt(new CNullStream(nullptr, 1ull << 40, 1ull << 40));
    EXPECT_EQ(huge->GetSize(), ~0ull);
}

TEST(BufferReadStream, ReadsCutsAndRefusesSilently)
{
    std::vector<unsigned char> data(100);
    std::iota(data.begin(), data.end(), 0);
    Ref<IReadStream> s = Ref<IReadStream>::adopt(new CBufferReadStream(nullptr, data.data(), 100, nullptr));
    unsigned char out[100];
    EXPECT_EQ(s->Read(out, 60), 60u);
    EXPECT_EQ(s->Read(out, 60), 40u);
    EXPECT_EQ(out[0], 60);
    ORBX_SetLastError(-5, nullptr);
    EXPECT_FALSE(s->ReadExact(out, 1));
    EXPECT_EQ(ORBX_GetLastError(), -5);
    EXPECT_TRUE(s->Rewind());
    EXPECT_TRUE(s->ReadExact(out, 100));
    EXPECT_EQ(std::memcmp(out, data.data(), 100), 0);
    EXPECT_TRUE(s->Rewind());
    EXPECT_EQ(s->Read(out, 0xFFFFFFF0u), 100u);
}

const void* gReleased = nullptr;
int gReleaseCount = 0;

TEST(BufferReadStream, ReleaseFunctionRunsOnceWithTheData)
{
    static const char kData[] = "abc";
    gReleased = nullptr;
    gReleaseCount = 0;
    auto* s = new CBufferReadStream(nullptr, kData, 3,
                                    [](const void* p) { gReleased = p; ++gReleaseCount; });
    s->AddRef();
    s->Release();
    EXPECT_EQ(gReleaseCount, 0);
    s->Release();
    EXPECT_EQ(gReleaseCount, 1);
    EXPECT_EQ(gReleased, kData);
}

} // namespace

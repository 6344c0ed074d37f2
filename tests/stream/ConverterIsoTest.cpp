// A genisoimage ISO turned into raw 2352-byte sectors (16 bytes in front, 288 behind, zero
// filled) and back; cmp on Linux compares the round trip with the image when
// ORBX_CONVERTER_OUT names where to write it.
#include "ReadAheadTestSupport.h"
#include "StreamTestSupport.h"

#include "stream/CBlock2NormalReadStream.h"
#include "stream/CConverterBlockReadStream.h"
#include "stream/CFileBlockStream.h"
#include "stream/CNormal2BlockStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace orbx;
using namespace streamtest;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kData = 2048;
constexpr std::uint32_t kRaw = 2352;

Bytes readAll(IBlockReadStream* s, std::uint64_t blocksPerRead)
{
    Bytes out, chunk(static_cast<std::size_t>(blocksPerRead * s->GetBlockSize()));
    while (std::uint64_t n = s->Read(chunk.data(), blocksPerRead))
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    return out;
}

TEST(ConverterIso, RawSectorsAndBackGiveTheImage)
{
    if (std::string(ORBX_STREAM_TEST_ISO).empty())
        GTEST_SKIP() << "genisoimage was not found when the build was configured";
    std::wstring iso = L"Z:";
    for (const char* p = ORBX_STREAM_TEST_ISO; *p; ++p)
        iso += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    const Bytes image = readFile(iso);
    ASSERT_EQ(image.size() % kData, 0u);
    const std::uint64_t sectors = image.size() / kData;

    auto file = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, wstr(iso).get()));
    auto bytes = Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, file.get(), 16, 0, 0));
    auto data = Ref<IBlockReadStream>::adopt(new CNormal2BlockStream(nullptr, bytes.get(), kData));
    auto raw = Ref<IBlockReadStream>::adopt(
        new CConverterBlockReadStream(nullptr, data.get(), 16, 288, 26, nullptr, nullptr));
    EXPECT_EQ(raw->GetBlockSize(), kRaw);
    EXPECT_EQ(raw->GetBlockCount(), sectors);

    const Bytes rawSectors = readAll(raw.get(), 26);
    ASSERT_EQ(rawSectors.size(), sectors * kRaw);
    const Bytes zeros(288, 0);
    for (std::uint64_t i = 0; i < sectors; ++i) {
        const unsigned char* sector = rawSectors.data() + i * kRaw;
        ASSERT_EQ(std::memcmp(sector, zeros.data(), 16), 0) << i;
        ASSERT_EQ(std::memcmp(sector + 16, image.data() + i * kData, kData), 0) << i;
        ASSERT_EQ(std::memcmp(sector + 16 + kData, zeros.data(), 288), 0) << i;
    }

    ASSERT_TRUE(raw->Rewind());
    auto back = Ref<IBlockReadStream>::adopt(
        new CConverterBlockReadStream(nullptr, raw.get(), -16, -288, 26, nullptr, nullptr));
    EXPECT_EQ(back->GetSizeInBytes(), image.size());
    const Bytes roundTrip = readAll(back.get(), 40);
    EXPECT_FALSE(back->HasFailed());
    EXPECT_TRUE(roundTrip == image);

    std::wstring out = linuxPathFromEnv("ORBX_CONVERTER_OUT");
    if (!out.empty()) {
        FILE* f = _wfopen(out.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(roundTrip.data(), 1, roundTrip.size(), f);
        fclose(f);
    }
}

} // namespace

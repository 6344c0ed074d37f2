// Whole images through the sector converters: a genisoimage ISO of 2048-byte blocks becomes
// a raw mode-1 BIN, and a raw mode-1 BIN of the shared test data becomes its user data.
// With ORBX_DISC_SECTORS_OUT set, the results are written there for bchunk and cmp on Linux.
#include "DiscTestSupport.h"

#include "disc/SectorConversion.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;
using namespace disctest;

namespace {

constexpr std::size_t kUser = 2048;
constexpr std::size_t kRaw = 2352;

TEST(SectorImages, IsoBecomesAModeOneBin)
{
    if (std::string(ORBX_DISC_TEST_ISO).empty())
        GTEST_SKIP() << "genisoimage was not found when the build was configured";
    const Bytes iso = readFile(windowsPathOf(ORBX_DISC_TEST_ISO));
    ASSERT_FALSE(iso.empty());
    ASSERT_EQ(iso.size() % kUser, 0u);
    const std::size_t blocks = iso.size() / kUser;

    auto user = blocksOver(iso, kUser);
    auto raw = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(user.get(), 8, 0, false, nullptr));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->GetBlockSize(), kRaw);
    EXPECT_EQ(raw->GetBlockCount(), blocks);
    const Bytes bin = readAll(raw.get(), 26);
    ASSERT_EQ(bin.size(), blocks * kRaw);

    // The primary volume descriptor: its type byte at 16, "CD001" from 17.
    EXPECT_EQ(std::memcmp(bin.data() + 16 * kRaw + 17, "CD001", 5), 0);
    const Bytes zeros(288, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        const unsigned char* sector = bin.data() + b * kRaw;
        ASSERT_EQ(std::memcmp(sector, zeros.data(), 16), 0) << b;
        ASSERT_EQ(std::memcmp(sector + 16, iso.data() + b * kUser, kUser), 0) << b;
        ASSERT_EQ(std::memcmp(sector + 16 + kUser, zeros.data(), 288), 0) << b;
    }

    const std::wstring out = windowsPathFromEnv("ORBX_DISC_SECTORS_OUT");
    if (!out.empty()) {
        ASSERT_TRUE(writeFile(out + L"\\sector.bin", bin));
        ASSERT_TRUE(writeText(out + L"\\sector.cue",
                              "FILE \"sector.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"));
    }
}

TEST(SectorImages, ModeOneBinBecomesUserData)
{
    const Bytes bin = readFile(windowsPathOf(ORBX_TESTDATA_DIR "/libcdio/isofs-m1.bin"));
    ASSERT_FALSE(bin.empty()) << "the shared test data hold no libcdio/isofs-m1.bin";
    ASSERT_EQ(bin.size() % kRaw, 0u);
    const std::size_t blocks = bin.size() / kRaw;

    auto raw = blocksOver(bin, kRaw);
    auto user = Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(raw.get(), 8, 0, true, nullptr));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->GetBlockSize(), kUser);
    const Bytes data = readAll(user.get(), 26);
    ASSERT_EQ(data.size(), blocks * kUser);
    EXPECT_EQ(std::memcmp(data.data() + 16 * kUser, "\x01" "CD001", 6), 0);
    for (std::size_t b = 0; b < blocks; ++b)
        ASSERT_EQ(std::memcmp(data.data() + b * kUser, bin.data() + b * kRaw + 16, kUser), 0) << b;

    const std::wstring out = windowsPathFromEnv("ORBX_DISC_SECTORS_OUT");
    if (!out.empty()) {
        ASSERT_TRUE(writeFile(out + L"\\isofs-m1.iso", data));
    }
}

} // namespace

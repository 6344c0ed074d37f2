// The empty volume that erasing writes over the start of an overwritable disc, read block by
// block as the erase reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "driver/DiscFilesystemAccess.h"

namespace {

class EmptyVolume : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(orbx::iid::Manager, &out));
        manager = static_cast<orbx::IManager*>(out);
    }
    void TearDown() override
    {
        if (manager)
            manager->Release();
        ORBX_Cleanup();
    }
    orbx::IManager* manager = nullptr;
};

TEST_F(EmptyVolume, IsALabelledIsoVolumePaddedWithZerosToFiveHundredTwelveBlocks)
{
    DiscFilesystemAccess access;
    EXPECT_EQ(access.blocks(), 512u);
    ASSERT_TRUE(access.open());
    ASSERT_EQ(access.blocks(), 512u);

    // Read as the erase reads: requests of a transfer's worth, the last one cut short.
    std::vector<std::uint8_t> image(600 * 2048, 0xAA);
    std::vector<std::uint32_t> delivered;
    for (std::uint32_t at = 0; !access.isAtEnd() && delivered.size() < 10; at += delivered.back())
        delivered.push_back(access.readBlocks(image.data() + std::size_t(at) * 2048, 100));
    EXPECT_EQ(delivered, (std::vector<std::uint32_t>{100, 100, 100, 100, 100, 12}));
    EXPECT_EQ(access.readBlocks(image.data(), 1), 0u);

    const std::uint8_t* primary = image.data() + 16 * 2048;
    EXPECT_EQ(primary[0], 1);
    EXPECT_EQ(0, std::memcmp(primary + 1, "CD001", 5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(primary + 40), 32),
              "EMPTY MEDIA" + std::string(21, ' '));
    // The volume space the descriptor claims is the image before its padding.
    const std::uint32_t space = primary[80] | primary[81] << 8 | primary[82] << 16 | std::uint32_t(primary[83]) << 24;
    ASSERT_GT(space, 17u);
    ASSERT_LT(space, 512u);
    bool terminated = false;
    for (std::uint32_t b = 17; b < space && !terminated; ++b) {
        const std::uint8_t* d = image.data() + std::size_t(b) * 2048;
        terminated = d[0] == 255 && std::memcmp(d + 1, "CD001", 5) == 0;
        if (terminated) {
            EXPECT_EQ(0, std::memcmp(d + 8, "EMPTY MEDIA", 11));
        }
    }
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(std::all_of(image.begin() + std::ptrdiff_t(space) * 2048, image.begin() + 512 * 2048,
                            [](std::uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(image.begin() + 512 * 2048, image.end(), [](std::uint8_t v) { return v == 0xAA; }));
}

} // namespace

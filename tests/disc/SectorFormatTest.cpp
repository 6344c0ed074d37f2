// The block sizes, cuts, names and block-size lookups of sector formats and read modes.
#include "disc/SectorFormat.h"
#include "stream/UrlGrammar.h"

#include <gtest/gtest.h>

#include <string>

using namespace orbx;

namespace {

// A size of 0 means that a format has no block size. That holds for gaps between the sized formats
// (-2, 4, 7) as well as for numbers beyond either end (-4, 15, 1000), while -1 does have one.
TEST(SectorFormat, BlockSizes)
{
    const struct {
        SectorFormat format;
        std::int32_t size;
    } cases[] = {{-4, 0},   {-3, 2352}, {-2, 0},    {-1, 2352}, {0, 2352},  {1, 2368},  {2, 2448},
                 {3, 2448}, {4, 0},     {7, 0},     {8, 2048},  {9, 2336},  {10, 2048}, {11, 2056},
                 {12, 2328}, {13, 2336}, {14, 2336}, {15, 0},    {1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSectorFormatBlockSize(c.format), c.size) << c.format;
}

// Modes 1 and 3 add 96 bytes to the 2352 of modes 0 and 2. A mode outside 0 to 4 counts as 2048
// bytes here, whereas GetSectorFormatCut reads it as mode 0, so size and cut belong together just
// for modes 0 to 4.
TEST(SectorFormat, ReadModeBlockSizes)
{
    const struct {
        ReadMode mode;
        std::int32_t size;
    } cases[] = {{0, 2352}, {2, 2352}, {1, 2448}, {3, 2448}, {4, 2048}, {9, 2048}, {-1, 2048}};
    for (const auto& c : cases)
        EXPECT_EQ(GetReadModeBlockSize(c.mode), c.size) << c.mode;
}

// Head and tail are what a block of the format needs to become a block of the read mode, with
// negative values cutting bytes off. Format 8 in mode 0 gives 16 + 2048 + 288 = 2352, and format 2
// in mode 4 gives 2448 - 16 - 384 = 2048.
TEST(SectorFormat, CutsOfTheTable)
{
    const struct {
        SectorFormat format;
        ReadMode mode;
        bool ok;
        std::int32_t head, tail;
    } cases[] = {
        {8, 0, true, 16, 288},    {8, 1, true, 16, 384},   {8, 4, true, 0, 0},     {10, 1, true, 24, 376},
        {10, 4, true, 0, 0},      {11, 4, true, -8, 0},    {11, 2, true, 16, 280}, {12, 2, true, 24, 0},
        {12, 3, true, 24, 96},    {-3, 3, true, 0, 96},    {-3, 0, true, 0, 0},    {2, 0, true, 0, -96},
        {0, 4, true, -16, -288},  {-2, 4, true, -16, -288}, {2, 4, true, -16, -384}, {1, 4, true, -16, -304},
        {14, 1, true, 16, 96},    {6, 1, true, 0, 96},     {20, 1, true, 0, 96},   {-9, 0, true, 0, 0},
        // Read modes outside 0 to 4 read as 0.
        {8, 7, true, 16, 288},    {8, -1, true, 16, 288},
        // No user data to be had.
        {-3, 4, false, 0, 0},     {20, 4, false, 0, 0},    {5, 4, false, 0, 0},    {12, 4, false, 0, 0},
        {14, 4, false, 0, 0},
        // The rows the published layouts leave open.
        {1, 0, true, 0, -16},     {1, 1, true, 0, 80},     {2, 1, true, 0, 0},     {3, 3, true, 0, 0},
        {9, 4, true, -8, -280},   {13, 4, true, -8, -280},
    };
    for (const auto& c : cases) {
        // The odd starting values show that both outputs are written even when the call returns
        // false, where the table expects 0 and 0.
        std::int32_t head = 12345, tail = 12345;
        EXPECT_EQ(GetSectorFormatCut(c.format, c.mode, &head, &tail), c.ok) << c.format << "/" << c.mode;
        EXPECT_EQ(head, c.head) << c.format << "/" << c.mode;
        EXPECT_EQ(tail, c.tail) << c.format << "/" << c.mode;
    }
}

// Whatever a cut adds or removes, a block of the read mode becomes a block of the format.
TEST(SectorFormat, EveryCutLeadsToTheFormatsOwnBlockSize)
{
    for (SectorFormat format = -3; format <= 14; ++format) {
        const std::int32_t size = GetSectorFormatBlockSize(format);
        // Format -2 has no size and yet a cut of -16 and -288 in mode 4, so the sum below could
        // not hold for it.
        if (size == 0)
            continue;
        for (ReadMode mode = 0; mode <= 4; ++mode) {
            std::int32_t head = 0, tail = 0;
            if (GetSectorFormatCut(format, mode, &head, &tail)) {
                EXPECT_EQ(size + head + tail, GetReadModeBlockSize(mode)) << format << "/" << mode;
            }
        }
    }
}

// This is no inverse of GetSectorFormatBlockSize: 2352 bytes of type 1 give format 8, whose own
// blocks have 2048. Sizes 2368 and 2448 give the same format for both types tried, and -1 stands
// for a pair without a match.
TEST(SectorFormat, FromBlockSizeNamesTheTracksKindForRawSectors)
{
    const struct {
        std::int32_t size;
        TrackType type;
        SectorFormat format;
    } cases[] = {{2352, 1, 8},  {2352, 2, 9},  {2352, 3, -3}, {2352, 4, 0},  {2352, 5, -1}, {2048, 1, 8},
                 {2048, 2, 10}, {2048, 3, -1}, {2048, 4, -1}, {2056, 2, 11}, {2056, 1, -1}, {2328, 2, 12},
                 {2336, 2, 9},  {2336, 1, -1}, {2368, 7, 1},  {2368, 3, 1},  {2448, 0, 2},  {2448, 3, 2},
                 {2000, 1, -1}, {0, 4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetSectorFormatFromBlockSize(c.size, c.type), c.format) << c.size << "/" << c.type;
}

// The order of the arguments matters: wanted 0 takes native -3, but wanted -3 refuses native 0.
// Being equal is not enough either, as -2, 5 and 15 refuse themselves.
TEST(SectorFormat, FamiliesOfFormatsThatStandInForEachOther)
{
    const struct {
        SectorFormat wanted;
        SectorFormat native;
        bool accepted;
    } cases[] = {{0, -3, true},  {3, 12, true},  {2, 99, true},   {8, 8, true},    {8, 10, false},
                 {9, 9, true},   {9, 14, true},  {9, 8, false},   {10, 14, true},  {12, 10, true},
                 {14, 11, true}, {10, 9, false}, {11, 8, false},  {-3, -3, true},  {-3, 0, false},
                 {-2, -2, false}, {-1, 0, false}, {5, 5, false},  {15, 15, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SectorFormatAccepts(c.wanted, c.native), c.accepted) << c.wanted << "/" << c.native;
}

// Several formats share a name, so a name does not lead back to one number: 9, 13 and 14 are all
// "mode2".
TEST(SectorFormat, LocatorNames)
{
    const struct {
        SectorFormat format;
        const char* name;
    } cases[] = {{-3, "audio"},     {8, "mode1"},      {9, "mode2"}, {13, "mode2"}, {14, "mode2"},
                 {10, "mode2form1"}, {12, "mode2form2"}, {11, "raw"},  {-2, "raw"},  {0, "raw"},
                 {7, "raw"},        {15, "raw"},        {-4, "raw"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetSectorFormatName(c.format)), c.name) << c.format;
}

// What a locator names a format is read back by the URL grammar as a format of that name
// and, where the name is not "raw", of that block size.
TEST(SectorFormat, LocatorNamesReadBackAsTheirFormats)
{
    for (SectorFormat format = -4; format <= 15; ++format) {
        const std::string name = GetSectorFormatName(format);
        const SectorFormat back = SectorTypeFromModeName(name);
        EXPECT_EQ(std::string(GetSectorFormatName(back)), name) << format;
        // Format 11 has blocks of 2056 bytes and format 0 blocks of 2352, yet both are named
        // "raw", so that name cannot promise a size.
        if (name != "raw") {
            EXPECT_EQ(GetSectorFormatBlockSize(back), GetSectorFormatBlockSize(format)) << format;
            EXPECT_EQ(SectorSizeFromModeName(name), std::uint32_t(GetSectorFormatBlockSize(format))) << format;
        }
    }
}

} // namespace

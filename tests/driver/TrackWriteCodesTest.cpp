// The drive-class codes of a track's type and sector format.
#include <gtest/gtest.h>

#include "driver/TrackWriteCodes.h"

namespace {

TEST(TrackWriteCodes, TrackModeByFormatThenByType)
{
    struct Case {
        std::int32_t type, format, mode;
    };
    // Format -3 gives 15 and format 8 gives 1 even with types 0 and -1, while format 9 leaves it
    // to the type: 3 for type 2, -1 for type 4.
    const Case cases[] = {
        {3, -3, 15}, {1, 8, 1},  {2, 10, 2}, {2, 13, 3}, {3, 13, 3}, {2, 9, 3},  {1, 0, 3},
        {2, 12, 3},  {3, 0, 4},  {3, 1, 4},  {0, 0, -1}, {4, 9, -1}, {-1, 8, 1}, {0, -3, 15}, {4, 0, -1}, {2, 14, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrackModeFromSectorFormat(nullptr, c.type, c.format), c.mode) << c.type << " " << c.format;
}

TEST(TrackWriteCodes, WriteModeByType)
{
    // Indexed by type; types 0, 4 and 5 have no write mode and give -1.
    const std::int32_t expected[6] = {-1, 0, 0, 4, -1, -1};
    for (std::int32_t type = 0; type < 6; ++type)
        EXPECT_EQ(TrackTypeToDevWriteMode(nullptr, type), expected[type]) << type;
    // A negative type cannot index the row, so it stands apart.
    EXPECT_EQ(TrackTypeToDevWriteMode(nullptr, -1), -1);
}

} // namespace

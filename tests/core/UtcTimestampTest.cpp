/*
 * Checks that formatUtcTimestamp renders seconds since 1970 as fixed-width UTC text, with -1
 * giving a fixed 1900 date.
 */
#include "core/UtcTimestamp.h"

#include <gtest/gtest.h>

using orbx::formatUtcTimestamp;

TEST(UtcTimestamp, FieldsInFixedWidth)
{
    EXPECT_EQ(formatUtcTimestamp(1741068307), "2025-03-04 06:05:07");
    EXPECT_EQ(formatUtcTimestamp(0), "1970-01-01 00:00:00");
    EXPECT_EQ(formatUtcTimestamp(-1), "1900-01-01 00:00:00") << "no breakdown before 1970";
    EXPECT_EQ(orbx::FormatUtcTimestamp().size(), 19u);
}

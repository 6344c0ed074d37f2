#include "tavu/CInvalidArgError.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include "../stringPrinting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <string>

using namespace tavu;

TEST(NumberFormatTest, ToString)
{
    EXPECT_EQ(toString(-12), String("-12"));
    EXPECT_EQ(toString(std::numeric_limits<int>::min()), String("-2147483648"));
    EXPECT_EQ(toString(std::int64_t{-9223372036854775807ll - 1}), String("-9223372036854775808"));
    EXPECT_EQ(toString(std::int64_t{1} << 40), String("1099511627776"));
    EXPECT_EQ(toString(0.1), String("0.1"));
    EXPECT_EQ(toString(1234567.0), String("1.23457e+06"));
    EXPECT_EQ(toString(-1e-10), String("-1e-10"));
}

TEST(NumberFormatTest, FormatWideCountsOrRefusesOverflow)
{
    wchar_t buffer[8];
    EXPECT_EQ(formatWide(buffer, 8, L"%d|%ls", 42, L"ab"), 5);
    EXPECT_STREQ(buffer, L"42|ab");
    // Seven characters and the terminator fill the buffer exactly; one more does not fit.
    EXPECT_EQ(formatWide(buffer, 8, L"%d", 1234567), 7);
    EXPECT_EQ(formatWide(buffer, 8, L"%d", 12345678), -1);
    EXPECT_EQ(std::wcslen(buffer), 7u);
    EXPECT_EQ(formatWide(buffer, 0, L"%d", 1), -1);
}

// Expected texts are what coreutils printf prints for the same format and value on Linux.
TEST(NumberFormatTest, FormatCLocaleAgreesWithPrintf)
{
    struct IntCase {
        const char* format;
        long long value;
        const char* expected;
    };
    const IntCase ints[] = {
        {"%05d", 42, "00042"},   {"%-5d|", 42, "42   |"}, {"%.3d", 7, "007"},      {"%#X", 255, "0XFF"},
        {"%#o", 8, "010"},       {"%x", 255, "ff"},       {"%+d", 5, "+5"},        {"% d", 5, " 5"},
        {"%5d", -42, "  -42"},   {"%05d", -42, "-0042"},  {"%#x", 0, "0"},         {"%.0d", 0, ""},
    };
    char buffer[64];
    for (const IntCase& c : ints) {
        formatCLocale(buffer, sizeof buffer, c.format, static_cast<int>(c.value));
        EXPECT_STREQ(buffer, c.expected) << c.format;
    }
    formatCLocale(buffer, sizeof buffer, "%lld|%I64u", 9223372036854775807ll, 18446744073709551615ull);
    EXPECT_STREQ(buffer, "9223372036854775807|18446744073709551615");

    struct DoubleCase {
        const char* format;
        double value;
        const char* expected;
    };
    const DoubleCase doubles[] = {
        {"%.2f", 3.14159, "3.14"},          {"%e", 12345.678, "1.234568e+04"}, {"%g", 1234567, "1.23457e+06"},
        {"%g", 0.0001, "0.0001"},           {"%g", 100000, "100000"},          {"%G", 1e-10, "1E-10"},
        {"%10.3f", 3.14159, "     3.142"},  {"%-10.2e|", 31.4159, "3.14e+01  |"}, {"%#.3g", 1, "1.00"},
        {"%#.0f", 2, "2."},                 {"%+.1f", -0.04, "-0.0"},          {"%08.2f", -3.5, "-0003.50"},
        {"%.0e", 15, "2e+01"},              {"%g", 1e100, "1e+100"},           {"%.10g", 0.1, "0.1"},
        {"%.0f", 0.5, "0"},                 {"%.0f", 1.5, "2"},                {"%5.1f", 9.96, " 10.0"},
    };
    for (const DoubleCase& c : doubles) {
        formatCLocale(buffer, sizeof buffer, c.format, c.value);
        EXPECT_STREQ(buffer, c.expected) << c.format;
    }

    formatCLocale(buffer, sizeof buffer, "%5s|%-5s|%.2s|%c|100%%", "abc", "abc", "abc", 'A');
    EXPECT_STREQ(buffer, "  abc|abc  |ab|A|100%");
}

TEST(NumberFormatTest, FormatCLocaleTruncatesAndTerminates)
{
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    formatCLocale(buffer, sizeof buffer, "%s-%d", "abcd", 12345);
    EXPECT_STREQ(buffer, "abcd-");
    formatCLocale(buffer, 0, "%d", 7);
    EXPECT_EQ(buffer[0], 'a');  // capacity 0 writes nothing

    // Precisions beyond the usual room.
    std::string wide(1024, 'x');
    formatCLocale(wide.data(), wide.size(), "%.400f|%#.300g", 1.0, 2.0);
    EXPECT_EQ(std::string(wide.c_str()), "1." + std::string(400, '0') + "|2." + std::string(299, '0'));

    char large[64];
    EXPECT_THROW(formatCLocale(large, sizeof large, "%n", nullptr), CInvalidArgError);
    EXPECT_THROW(formatCLocale(large, sizeof large, "%d%", 1), CInvalidArgError);
    EXPECT_THROW(formatCLocale(large, sizeof large, "%99999999d", 1), CInvalidArgError);
}

// The run-time's printf would print "3,14" here.
TEST(NumberFormatTest, DoublesIgnoreTheProcessLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "German_Germany.1252")) GTEST_SKIP() << "no German locale";
    char buffer[32];
    formatCLocale(buffer, sizeof buffer, "%.2f|%g", 3.14159, 0.5);
    String text = toString(0.25);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(buffer, "3.14|0.5");
    EXPECT_EQ(text, String("0.25"));
}

#include "tavu/CInvalidArgError.h"
#include "tavu/CParseError.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include "../stringPrinting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>

using namespace tavu;

namespace {

// The message of the CParseError that f throws, or a note that it threw none.
template <class F> std::string parseErrorOf(F f)
{
    try {
        f();
    } catch (const CParseError& e) {
        return narrowText(toCodePage(e.getMessage()));
    }
    return "no error";
}

const char* const IntegerError = "Error parsing integer.";
const char* const DoubleError = "Error parsing floating point value.";

} // namespace

TEST(NumberParseTest, SignedIntegersTakeTheWholeText)
{
    struct Case {
        const char* text;
        std::int32_t base;
        std::int32_t value;
    };
    const Case cases[] = {
        {"42", 10, 42},
        {"-17", 10, -17},
        {"+5", 10, 5},
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"z", 36, 35},
        {"101", 2, 5},
        {"0", 10, 0},
        {"-0", 10, 0},
        {"2147483647", 10, std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", 10, std::numeric_limits<std::int32_t>::min()},
        // All 32 bits without a sign keep their pattern: hexadecimal masks read back.
        {"ffffffff", 16, -1},
        {"4294967295", 10, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInt32(String(c.text), c.base), c.value) << c.text;
}

TEST(NumberParseTest, IntegerRejectionsSayErrorParsingInteger)
{
    struct Case {
        const char* text;
        std::int32_t base;
    };
    const Case cases[] = {
        {"42 ", 10}, {" 42", 10}, {"4x2", 10}, {"-", 10}, {"+", 10}, {"", 10}, {"12", 2}, {"0x10", 16},
        {"--1", 10},
        // Too large for 32 bits: refused, not wrapped round to a small number.
        {"4294967296", 10}, {"4294967297", 10}, {"-2147483649", 10}, {"100000000", 16},
        {"99999999999999999999999", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseErrorOf([&] { parseInt32(String(c.text), c.base); }), IntegerError) << c.text;

    // A character beyond ASCII (a full-width digit) and a zero character inside the text.
    EXPECT_EQ(parseErrorOf([] { parseInt32(String(L"\xFF14")); }), IntegerError);
    const wchar_t withZero[] = {L'4', 0, L'2'};
    EXPECT_EQ(parseErrorOf([&] { parseInt32(fromWChar(withZero, 3)); }), IntegerError);

    try {
        parseInt32(String("x"));
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getTypeName(), String("Parse error"));
        EXPECT_STREQ(e.what(), IntegerError);
    }
}

TEST(NumberParseTest, UnsignedAndWideForms)
{
    EXPECT_EQ(parseUInt32(String("4294967295")), 4294967295u);
    EXPECT_EQ(parseErrorOf([] { parseUInt32(String("-1")); }), IntegerError);
    EXPECT_EQ(parseErrorOf([] { parseUInt32(String("+1")); }), IntegerError);
    EXPECT_EQ(parseErrorOf([] { parseUInt32(String("4294967296")); }), IntegerError);

    EXPECT_EQ(parseInt64(String("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(parseInt64(String("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(parseInt64(String("ffffffffffffffff"), 16), -1);
    EXPECT_EQ(parseInt64(String("4294967296")), 4294967296ll);
    EXPECT_EQ(parseErrorOf([] { parseInt64(String("-9223372036854775809")); }), IntegerError);
    EXPECT_EQ(parseUInt64(String("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parseErrorOf([] { parseUInt64(String("18446744073709551616")); }), IntegerError);

    // Every storage of the same text parses alike.
    EXPECT_EQ(parseInt32(fromWChar(L"-123")), -123);
    EXPECT_EQ(parseInt32(toUTF8(String("-123"))), -123);
    const std::uint32_t utf32[] = {'7', '7', 0};
    EXPECT_EQ(parseInt32(fromUTF32(utf32)), 77);
}

TEST(NumberParseTest, TryParseAndBadBases)
{
    EXPECT_EQ(tryParseInt32(String("abc"), 7), 7);
    EXPECT_EQ(tryParseInt32(String("12"), 7), 12);
    EXPECT_EQ(tryParseInt32(String("12"), 7, 1), 7);
    EXPECT_THROW(parseInt32(String("1"), 1), CInvalidArgError);
    EXPECT_THROW(parseUInt64(String("1"), 37), CInvalidArgError);
}

TEST(NumberParseTest, Doubles)
{
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5}, {"-2e3", -2000}, {".5", 0.5}, {"5.", 5}, {"1e", 1}, {"+1.25E+2", 125}, {"0", 0},
        {"1e-3", 0.001}, {"007", 7},
        // A d exponent is an exponent, not the end of the number.
        {"1d2", 100}, {"2.5D-1", 0.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(parseDouble(String(c.text)), c.value) << c.text;

    const char* const bad[] = {" 1", "\t1", "1 ", "1.5x", ".", "abc", "", "-", "+", "e5", "inf", "nan", "0x10",
                               "1..2", "1,5", "1e5e"};
    for (const char* text : bad) EXPECT_EQ(parseErrorOf([&] { parseDouble(String(text)); }), DoubleError) << text;
    const wchar_t withZero[] = {L'1', 0, L'5'};
    EXPECT_EQ(parseErrorOf([&] { parseDouble(fromWChar(withZero, 3)); }), DoubleError);
    // Characters that the code page cannot hold (a full-width digit, one beyond the BMP) are
    // part of the text, not gaps in a number.
    for (const wchar_t* text : {L"1\xFF11" L"5", L"1\U0001F600.5", L"2.5\U0001F600"})
        EXPECT_EQ(parseErrorOf([&] { parseDouble(String(text)); }), DoubleError) << text;
}

// The decimal point of the process locale is read as well as ".".
TEST(NumberParseTest, DoublesUnderALocaleWithADecimalComma)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "German_Germany.1252")) GTEST_SKIP() << "no German locale";
    double dot = parseDouble(String("1.5"));
    double comma = parseDouble(String("-1,25"));
    std::string error = parseErrorOf([] { parseDouble(String("1,5.5")); });
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(dot, 1.5);
    EXPECT_DOUBLE_EQ(comma, -1.25);
    EXPECT_EQ(error, DoubleError);
}

#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CStringFormat.h"
#include "tavu/stringConv.h"

#include "../stringPrinting.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using namespace tavu;

namespace {

std::string utf8(const String& s) { return narrowText(toUTF8(terminatedCopy(s))); }

// One pushed value: a signed or unsigned integer, a double, a character code or a string.
struct Unsigned {
    std::uint64_t value;
};
struct Char {
    std::uint32_t code;
};
using Value = std::variant<long long, Unsigned, double, Char, const char*>;

void push(CStringFormat& f, const Value& v)
{
    if (auto* i = std::get_if<long long>(&v)) f.doInt(static_cast<std::uint64_t>(*i), true);
    else if (auto* u = std::get_if<Unsigned>(&v)) f.doInt(u->value, false);
    else if (auto* d = std::get_if<double>(&v)) f.doDouble(*d);
    else if (auto* c = std::get_if<Char>(&v)) f.doChar(c->code);
    else f.doString(fromUTF8(std::get<const char*>(v)));
}

std::string formatted(const char* format, const std::vector<Value>& values)
{
    CStringFormat f{fromUTF8(format)};
    for (const Value& v : values) push(f, v);
    return utf8(f.str());
}

// The message of the CInvalidArgError that f throws.
template <class F> std::string argErrorOf(F f)
{
    try {
        f();
    } catch (const CInvalidArgError& e) {
        return utf8(e.getMessage());
    }
    return "no error";
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Case {
    const char* format;
    std::vector<Value> values;
    const char* expected;
};

} // namespace

// Expected texts are what coreutils printf prints for the same format and value on Linux.
TEST(StringFormatTest, AgreesWithPrintf)
{
    const Case cases[] = {
        {"%05d", {42LL}, "00042"},
        {"%-5d|", {42LL}, "42   |"},
        {"%.3d", {7LL}, "007"},
        {"%#X", {255LL}, "0XFF"},
        {"%#o", {8LL}, "010"},
        {"%.2f", {3.14159}, "3.14"},
        {"%x", {255LL}, "ff"},
        {"%+d", {5LL}, "+5"},
        {"%e", {12345.678}, "1.234568e+04"},
        {"%g", {1234567.0}, "1.23457e+06"},
        {"%10.3f", {3.14159}, "     3.142"},
        {"%08.2f", {-3.5}, "-0003.50"},
        {"%5s", {"abc"}, "  abc"},
        {"%-5s|", {"abc"}, "abc  |"},
        {"%.2s", {"abc"}, "ab"},
        {"%c", {Char{65}}, "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.format, c.values), c.expected) << c.format;
}

// Where the formatter has rules of its own: the push decides signedness, the sign stands
// outside the width, and "#" always writes its prefix.
TEST(StringFormatTest, OwnIntegerAndStringRules)
{
    const Case cases[] = {
        {"%d", {-42LL}, "-42"},
        {"%u", {-42LL}, "-42"},
        {"%d", {Unsigned{4294967295u}}, "4294967295"},
        {"%x", {-1LL}, "ffffffffffffffff"},
        {"%d", {Unsigned{18446744073709551615ull}}, "18446744073709551615"},
        {"%d", {-9223372036854775807LL - 1}, "-9223372036854775808"},
        {"%#x", {0LL}, "0x0"},
        {"%5d", {-42LL}, "   -42"},
        {"%05d", {-42LL}, "-00042"},
        {"%.0d", {0LL}, ""},
        {"%.2X-%.2X", {10LL, 255LL}, "0A-FF"},
        {"%d.%d.%d.%d", {10LL, 0LL, 0LL, -3LL}, "10.0.0.-3"},
        {"%lld %I64d %hhd %zu", {1LL, 2LL, 300LL, 4LL}, "1 2 300 4"},
        {"100%% %d%%", {5LL}, "100% 5%"},
        {"%*d", {5LL, 42LL}, "   42"},
        {"%*d", {-5LL, 42LL}, "42"},
        {"%.*f", {2LL, 2.0}, "2.00"},
        {"%10.3s|", {"abcdef"}, "abc|"},
        {"%6s", {"abc"}, "   abc"},
        {"%06s", {"abc"}, "000abc"},
        {"%-+0 #d", {5LL}, "+5"},
        {"%c", {Char{233}}, "\xC3\xA9"},
        {"%3c|", {Char{0x20AC}}, "  \xE2\x82\xAC|"},
        {"%d", {Char{65}}, "65"},
        {"%f", {7LL}, "7.000000"},
        {"%.1s", {"\xF0\x9F\x98\x80x"}, "\xF0\x9F\x98\x80"},
        {"\xC3\xA4%s\xE2\x82\xAC", {"\xF0\x9F\x98\x80"}, "\xC3\xA4\xF0\x9F\x98\x80\xE2\x82\xAC"},
        {"no fields", {}, "no fields"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.format, c.values), c.expected) << c.format;
}

TEST(StringFormatTest, FormatErrorsNameTheFormat)
{
    EXPECT_TRUE(endsWith(argErrorOf([] { CStringFormat f{String("%p")}; }), "invalid format string in '%p'"));
    const char* const invalid[] = {"%n", "%F", "%a", "%A", "abc%", "%I32d", "%lhd"};
    for (const char* format : invalid)
        EXPECT_TRUE(endsWith(argErrorOf([&] { CStringFormat f{String(format)}; }),
                             std::string("invalid format string in '") + format + "'"))
            << format;
    EXPECT_TRUE(endsWith(argErrorOf([] { CStringFormat f{String("%-+0 #-d")}; }),
                         "too many field flags specified in '%-+0 #-d'"));

    std::string message = argErrorOf([] { CStringFormat f{String("%p")}; });
    EXPECT_NE(message.find("'CStringFormat::goToNextFormatField'"), std::string::npos) << message;
}

TEST(StringFormatTest, WrongPushesLeaveTheFieldWaiting)
{
    CStringFormat f{String("<%d>")};
    EXPECT_TRUE(endsWith(argErrorOf([&] { f.doString(String("x")); }),
                         "argument does not match the field's format specification for '<%d>'"));
    EXPECT_THROW(f.doDouble(1.0), CInvalidArgError);
    EXPECT_THROW(f.str(), CInvalidObjectStateError);
    f.addInt32(-7);
    EXPECT_EQ(f.str(), String("<-7>"));
    EXPECT_EQ(f.str(), String("<-7>"));
    // Everything is pushed: a further value has no field.
    EXPECT_THROW(f.addInt32(1), CInvalidArgError);

    CStringFormat star{String("%*s")};
    EXPECT_TRUE(endsWith(argErrorOf([&] { star << String("x"); }), "expected integer value (field width) in '%*s'"));
    CStringFormat precision{String("%.*f")};
    EXPECT_TRUE(endsWith(argErrorOf([&] { precision.doDouble(1.0); }),
                         "expected integer value (field precision) in '%.*f'"));
}

TEST(StringFormatTest, TextBeforeAllValuesIsRefused)
{
    CStringFormat f{String("%d")};
    try {
        f.str();
        FAIL() << "no error";
    } catch (const CInvalidObjectStateError& e) {
        EXPECT_TRUE(endsWith(utf8(e.getMessage()), "CStringFormat: not all parameters have been pushed in yet.."));
    }
}

// A bad later field is found by the push before it; the formatter must not then pass off the
// text so far as finished.
TEST(StringFormatTest, ALaterFormatErrorLeavesNoFinishedText)
{
    CStringFormat f{String("a%db%p")};
    EXPECT_TRUE(endsWith(argErrorOf([&] { f.addInt32(1); }), "invalid format string in 'a%db%p'"));
    EXPECT_THROW(f.str(), CInvalidObjectStateError);
    EXPECT_THROW(f.addInt32(2), CInvalidArgError);
}

TEST(StringFormatTest, OversizedFieldsAreRefused)
{
    EXPECT_THROW(CStringFormat{String("%99999999d")}, CInvalidArgError);
    CStringFormat f{String("%*d")};
    EXPECT_THROW(f.addInt32(0x7FFFFFFF), CInvalidArgError);
    EXPECT_EQ(formatted("%*d", {Unsigned{0xFFFFFFFFFFFFFFFFull}, 1LL}), "1");
}

TEST(StringFormatTest, DoublesIgnoreTheProcessLocale)
{
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "German_Germany.1252")) GTEST_SKIP() << "no German locale";
    std::string text = formatted("%.2f %g %e", {3.14159, 1234567.0, 0.5});
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "3.14 1.23457e+06 5.000000e-01");
}

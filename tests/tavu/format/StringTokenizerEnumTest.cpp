#include "tavu/CStringTokenizerEnum.h"
#include "tavu/stringConv.h"

#include "../stringPrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;

namespace {

// The fields as UTF-8, with "<null>" for a null string.
std::vector<std::string> fields(const String& text, wchar_t separator)
{
    CStringTokenizerEnum tokens(text, separator);
    std::vector<std::string> out;
    while (tokens.hasMoreElements()) {
        String field = tokens.nextElement();
        out.push_back(field.isNull() ? "<null>" : narrowText(toUTF8(terminatedCopy(field))));
    }
    return out;
}

using Fields = std::vector<std::string>;

} // namespace

TEST(StringTokenizerEnumTest, SplitsAtEverySeparator)
{
    EXPECT_EQ(fields(String("12:34"), L':'), (Fields{"12", "34"}));
    // An empty field is an empty text, not a missing one; a final separator adds none.
    EXPECT_EQ(fields(String("a,,b"), L','), (Fields{"a", "", "b"}));
    EXPECT_EQ(fields(String(",a,"), L','), (Fields{"", "a"}));
    EXPECT_EQ(fields(String(",,"), L','), (Fields{"", ""}));
    EXPECT_EQ(fields(String(""), L','), Fields{});
    EXPECT_EQ(fields(String("abc"), L','), (Fields{"abc"}));
    // Other storages, characters beyond the BMP, and a text that ends at a zero character.
    EXPECT_EQ(fields(fromUTF8("\xC3\xA4/\xF0\x9F\x98\x80"), L'/'), (Fields{"\xC3\xA4", "\xF0\x9F\x98\x80"}));
    const wchar_t withZero[] = {L'a', L'/', L'b', 0, L'/', L'c'};
    EXPECT_EQ(fields(fromWChar(withZero, 6), L'/'), (Fields{"a", "b"}));
}

TEST(StringTokenizerEnumTest, PastTheEndGivesTheNullString)
{
    CStringTokenizerEnum tokens(String("x"), L',');
    EXPECT_EQ(tokens.nextElement(), String("x"));
    EXPECT_FALSE(tokens.hasMoreElements());
    EXPECT_TRUE(tokens.nextElement().isNull());
}

TEST(StringTokenizerEnumTest, FieldsOutliveTheTokenizer)
{
    String field;
    {
        String text = fromWChar(L"first;second");
        CStringTokenizerEnum tokens(text, L';');
        field = tokens.nextElement();
    }
    EXPECT_EQ(field, String("first"));
}

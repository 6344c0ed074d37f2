// The JSON parser and printer: the documented layouts, the number kinds, the lenient and the
// strict places of the parser, and text that survives printing and parsing unchanged.
#include "tavu/CEndOfStreamError.h"
#include "tavu/CJsonParser.h"
#include "tavu/CJsonParserError.h"
#include "tavu/CJsonPrinter.h"
#include "tavu/CParseError.h"
#include "tavu/CVariantArray.h"
#include "tavu/CVariantBoolean.h"
#include "tavu/CVariantDouble.h"
#include "tavu/CVariantInt64.h"
#include "tavu/CVariantMap.h"
#include "tavu/CVariantNull.h"
#include "tavu/CVariantString.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tavu;

namespace {

std::wstring wide(const String& s)
{
    String w = toWChar(s);
    return std::wstring(wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

P<IVariant> parse(const std::wstring& text)
{
    CJsonParser parser;
    return parser.parse(fromWChar(text.c_str(), static_cast<std::int32_t>(text.size())));
}

// The first element of a parsed one-element array.
P<IVariant> parseOne(const std::wstring& value)
{
    P<IVariant> root = parse(L"[" + value + L"]");
    CVariantArray* array = dynamicCast<CVariantArray>(root.get());
    if (!array || array->size() != 1) return nullptr;
    return array->get(0);
}

std::wstring parseError(const std::wstring& text)
{
    try {
        parse(text);
    } catch (const CJsonParserError& e) {
        return L"json: " + wide(e.getMessage());
    } catch (const CParseError& e) {
        return L"parse: " + wide(e.getMessage());
    } catch (const CEndOfStreamError&) {
        return L"end of stream";
    }
    return L"no error";
}

P<IVariant> make(IVariant* v) { return P<IVariant>::adopt(v); }

// The settings of the documented store example, without its binary value.
P<CVariantMap> exampleStore()
{
    P<CVariantMap> map = P<CVariantMap>::adopt(new CVariantMap);
    map->set(String("Title"), String("Hello World"));
    map->set(String("Count"), std::int64_t(42));
    map->set(String("Size"), std::int64_t(-7));
    map->set(String("Enabled"), true);
    map->set(String("Ratio"), 0.75);
    map->set(String("2nd key"), String("x"));
    P<CVariantMap> window = P<CVariantMap>::adopt(new CVariantMap);
    window->set(String("Left"), std::int64_t(10));
    P<CVariantMap> colors = P<CVariantMap>::adopt(new CVariantMap);
    colors->set(String("Back"), String("white"));
    window->set(String("Colors"), colors);
    map->set(String("Window"), window);
    map->set(String("Empty"), make(new CVariantMap));
    return map;
}

} // namespace

TEST(JsonPrinter, DocumentedExampleInBothForms)
{
    P<CVariantMap> map = P<CVariantMap>::adopt(new CVariantMap);
    map->set(String("a"), String(L"say \"h\u00e9\""));
    map->set(String("b"), 2.5);
    map->set(String("c"), std::int64_t(42));
    map->set(String("d"), make(new CVariantArray));
    map->set(String("e"), make(new CVariantNull));

    EXPECT_EQ(wide(CJsonPrinter(false).print(map.get())),
              L"{\"a\":\"say \\\"h\u00e9\\\"\",\"b\":2.5,\"c\":42,\"d\":[],\"e\":null}");
    EXPECT_EQ(wide(CJsonPrinter(true).print(map.get())),
              L"{\n\t\"a\": \"say \\\"h\u00e9\\\"\",\n\t\"b\": 2.5,\n\t\"c\": 42,\n\t\"d\": [\n\n\t],\n\t\"e\": null\n}");
}

TEST(JsonPrinter, StoreExampleListsKeysInCodePointOrder)
{
    P<CVariantMap> map = exampleStore();
    CJsonPrinter printer(false);
    const std::wstring text = wide(printer.print(map.get()));
    EXPECT_EQ(text, L"{\"2nd key\":\"x\",\"Count\":42,\"Empty\":{},\"Enabled\":true,\"Ratio\":0.75,\"Size\":-7,"
                    L"\"Title\":\"Hello World\",\"Window\":{\"Colors\":{\"Back\":\"white\"},\"Left\":10}}");
    // One printer prints the same tree the same way again.
    EXPECT_EQ(wide(printer.print(map.get())), text);
}

TEST(JsonPrinter, LayoutOfNestingAndEmptyContainers)
{
    P<CVariantArray> inner = P<CVariantArray>::adopt(new CVariantArray);
    inner->append(make(new CVariantInt64(1)));
    CVariantArray outer;
    outer.append(inner);
    EXPECT_EQ(wide(CJsonPrinter(true).print(&outer)), L"[\n\t[\n\t\t1\n\t]\n]");
    CVariantMap empty;
    EXPECT_EQ(wide(CJsonPrinter(true).print(&empty)), L"{\n\n}");
    EXPECT_EQ(wide(CJsonPrinter(false).print(&empty)), L"{}");
    EXPECT_EQ(wide(CJsonPrinter(false).print(nullptr)), L"");
}

TEST(JsonPrinter, EscapesEveryCharacterJsonForbidsRaw)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* printed;
    } cases[] = {
        {L"a\\nb", L"a\\\\nb"},
        {L"q\"", L"q\\\""},
        {L"\b\f\n\r\t", L"\\b\\f\\n\\r\\t"},
        {L"\x01\x1f", L"\\u0001\\u001f"},
        {L"/\u00e9\U0001F600", L"/\u00e9\U0001F600"},
    };
    for (const Case& c : cases) EXPECT_EQ(wide(CJsonPrinter::escape(String(c.text))), c.printed) << c.printed;
}

TEST(JsonPrinter, DoublesKeepTheirValueAndStayDoubles)
{
    struct Case {
        double value;
        const wchar_t* printed;
    } cases[] = {
        {100.0, L"100.0"},  {0.00001, L"1e-05"}, {1234567.0, L"1234567.0"}, {2.5, L"2.5"},
        {0.1, L"0.1"},      {-0.5, L"-0.5"},     {1e300, L"1e+300"},         {1.0 / 3.0, L"0.3333333333333333"},
    };
    for (const Case& c : cases) {
        CVariantDouble v(c.value);
        const std::wstring text = wide(CJsonPrinter(false).print(&v));
        EXPECT_EQ(text, c.printed);
        P<IVariant> back = parseOne(text);
        CVariantDouble* d = dynamicCast<CVariantDouble>(back.get());
        ASSERT_NE(d, nullptr) << text;
        EXPECT_EQ(d->getValue(), c.value) << text;
    }
    for (double odd : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        CVariantDouble v(odd);
        EXPECT_EQ(wide(CJsonPrinter(false).print(&v)), L"null");
    }
}

TEST(JsonPrinter, PrintedTreeParsesBackEqual)
{
    P<CVariantMap> map = exampleStore();
    map->set(String("ctl"), String(L"\x01\x7f\u00e9\"\\"));
    for (bool pretty : {false, true}) {
        const String text = CJsonPrinter(pretty).print(map.get());
        CJsonParser parser;
        P<IVariant> back = parser.parse(text);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(wide(CJsonPrinter(false).print(back.get())), wide(CJsonPrinter(false).print(map.get())));
    }
}

TEST(JsonParser, NumberKinds)
{
    constexpr bool Integer = true;
    constexpr bool Double = false;
    struct Case {
        const wchar_t* text;
        bool integer;
        std::int64_t integerValue;
        double doubleValue;
    } cases[] = {
        {L"1e1", Integer, 10, 0},
        {L"1e+1", Integer, 10, 0},
        {L"-", Integer, 0, 0},
        {L"-7", Integer, -7, 0},
        // Integers are exact, never rounded through a double.
        {L"9007199254740993", Integer, 9007199254740993LL, 0},
        {L"-9223372036854775808", Integer, std::numeric_limits<std::int64_t>::min(), 0},
        {L"1e2", Double, 0, 100},
        {L"2.5e1", Double, 0, 25},
        {L"1.0", Double, 0, 1},
        {L"1.000001", Double, 0, 1.000001},
        {L"1.00001", Double, 0, 1.00001},
        {L"0.00001", Double, 0, 1e-05},
        {L"-.5", Double, 0, -0.5},
        {L"5e-1", Double, 0, 0.5},
        {L"0.1", Double, 0, 0.1},
        {L"9223372036854775808", Double, 0, 9223372036854775808.0},
    };
    for (const Case& c : cases) {
        P<IVariant> v = parseOne(c.text);
        if (c.integer) {
            CVariantInt64* i = dynamicCast<CVariantInt64>(v.get());
            ASSERT_NE(i, nullptr) << c.text;
            EXPECT_EQ(i->getValue(), c.integerValue) << c.text;
        } else {
            CVariantDouble* d = dynamicCast<CVariantDouble>(v.get());
            ASSERT_NE(d, nullptr) << c.text;
            EXPECT_EQ(d->getValue(), c.doubleValue) << c.text;
        }
    }
}

TEST(JsonParser, LenientAndStrictPlaces)
{
    EXPECT_EQ(parse(L""), nullptr);
    for (const wchar_t* word : {L"null", L"NULL", L"Null"}) EXPECT_NE(dynamicCast<CVariantNull>(parseOne(word).get()), nullptr) << word;
    EXPECT_TRUE(dynamicCast<CVariantBoolean>(parseOne(L"true").get())->getValue());
    EXPECT_FALSE(dynamicCast<CVariantBoolean>(parseOne(L"false").get())->getValue());

    // Text before the root and after it is not read.
    P<IVariant> skipped = parse(L"\xfeffword {\"a\":1} trailing garbage");
    CVariantMap* map = dynamicCast<CVariantMap>(skipped.get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getInt64(String("a"), 0), 1);
    EXPECT_NE(dynamicCast<CVariantArray>(parse(L"\"word\" [1]").get()), nullptr);

    P<IVariant> twice = parse(L"{\"a\":1,\"a\":2}");
    EXPECT_EQ(dynamicCast<CVariantMap>(twice.get())->getInt64(String("a"), 0), 2);
    EXPECT_EQ(dynamicCast<CVariantMap>(twice.get())->size(), 1);

    P<IVariant> strings = parse(L"[\"\\u00e9\\U00E9\", \"a\nb\", \"\\ud83d\\ude00\", \"\\/\"]");
    CVariantArray* list = dynamicCast<CVariantArray>(strings.get());
    EXPECT_EQ(wide(list->get(0)->asString()), L"\u00e9\u00e9");
    EXPECT_EQ(wide(list->get(1)->asString()), L"a\nb");
    EXPECT_EQ(wide(list->get(2)->asString()), L"\U0001F600");
    EXPECT_EQ(wide(list->get(3)->asString()), L"/");

    std::wstring withNul = L"[1]";
    withNul += L'\0';
    withNul += L"garbage";
    EXPECT_NE(parse(withNul), nullptr);
}

TEST(JsonParser, Errors)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* error;
    } cases[] = {
        {L"   ", L"parse: unexpected end of stream"},
        {L"42", L"parse: unexpected end of stream"},
        {L"[True]", L"json: could not parse boolean value"},
        {L"[fals]", L"json: could not parse boolean value"},
        {L"[1,]", L"json: unknown object for parse value"},
        {L"[.5]", L"json: unknown object for parse value"},
        {L"[\"\\x41\"]", L"json: unknown char in excaped string: x"},
        {L"[\"\\u00g1\"]", L"json: could not parse unicode escaped string"},
        {L"[\"\\u00", L"json: stream size to small for reading unicode char"},
        {L"[\"abc", L"parse: unexpected end of stream"},
        {L"[\"abc\\", L"json: unexspected end of stream"},
        {L"[tru", L"end of stream"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.error) << c.text;

    // Errors of the token readers: a trailing comma in an object, a leading zero, a bare key.
    EXPECT_EQ(parseError(L"{\"a\":1,}").rfind(L"parse: ", 0), 0u);
    EXPECT_EQ(parseError(L"[0123]").rfind(L"parse: ", 0), 0u);
    EXPECT_EQ(parseError(L"{a:1}").rfind(L"parse: ", 0), 0u);
}

TEST(JsonParser, DeepNestingIsAnErrorNotACrash)
{
    const std::int32_t limit = CJsonParser::MaxNestingDepth;
    std::wstring fits(static_cast<std::size_t>(limit), L'[');
    fits += std::wstring(static_cast<std::size_t>(limit), L']');
    EXPECT_NE(parse(fits), nullptr);

    std::wstring deep(100000, L'[');
    EXPECT_EQ(parseError(deep), L"json: objects and arrays nested deeper than 256 levels");
    std::wstring deepObjects;
    for (int i = 0; i < 1000; ++i) deepObjects += L"{\"a\":";
    EXPECT_EQ(parseError(deepObjects), L"json: objects and arrays nested deeper than 256 levels");

    // The parser is usable again after the failure.
    CJsonParser parser;
    EXPECT_THROW(parser.parse(String(deep.c_str())), CJsonParserError);
    EXPECT_NE(parser.parse(String("{}")), nullptr);
}

#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CObject.h"
#include "tavu/CString.h"
#include "tavu/CWCharString.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include "stringPrinting.h"

#include <gtest/gtest.h>

using namespace tavu;

namespace {

const std::uint8_t aEuro[] = {0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};  // a, é, €

String utf8(const std::uint8_t* bytes, std::int32_t n) { return fromUTF8(bytes, n); }

class CPlainObject : public CObject {};

} // namespace

TEST(IStringTest, PositionsInUtf8)
{
    String s = utf8(aEuro, 6);
    ASSERT_EQ(s.length(), 3);
    EXPECT_EQ(s->positionAt(0), (StringPosition{0, 0}));
    EXPECT_EQ(s->positionAt(2), (StringPosition{2, 3}));
    EXPECT_EQ(s->positionAt(3), (StringPosition{3, 6}));
    EXPECT_EQ(s->positionAt(-1), (StringPosition{-1, -1}));
    EXPECT_EQ(s->positionAt(4).offset, -1);
    EXPECT_EQ(s->movePosition({2, 3}, -2), (StringPosition{0, 0}));
    EXPECT_EQ(s->movePosition({0, 0}, 3), (StringPosition{3, 6}));
    EXPECT_EQ(s->movePosition({1, 1}, 1), (StringPosition{2, 3}));
    EXPECT_EQ(s->movePosition({1, 1}, 0), (StringPosition{1, 1}));
}

TEST(IStringTest, ReadingCharacters)
{
    String s = utf8(aEuro, 6);
    StringPosition p{0, 0};
    EXPECT_EQ(s->nextChar(p), 0x61u);
    EXPECT_EQ(s->nextChar(p), 0xE9u);
    EXPECT_EQ(p, (StringPosition{2, 3}));
    EXPECT_EQ(s->nextChar(p), 0x20ACu);
    EXPECT_EQ(s->nextChar(p), 0u);
    EXPECT_EQ(p, (StringPosition{3, 6}));
    EXPECT_EQ(s->previousChar(p), 0x20ACu);
    EXPECT_EQ(p, (StringPosition{2, 3}));
    StringPosition start{0, 0};
    EXPECT_EQ(s->previousChar(start), 0u);

    EXPECT_EQ(s->charAt(1), 0xE9u);
    EXPECT_EQ(s->charAt(-1), 0u);
    EXPECT_EQ(s->charAt(3), 0u);
    EXPECT_EQ(String::emptyUTF8()->charAt(0), 0u);
    EXPECT_EQ(s->getChar(StringPosition{2, 3}), 0x20ACu);

    const std::uint8_t pair[] = {0x3D, 0xD8, 0x00, 0xDE};
    String w = fromUTF16(pair, 4);
    StringPosition q{0, 0};
    EXPECT_EQ(w->nextChar(q), 0x1F600u);
    EXPECT_EQ(q, (StringPosition{1, 4}));
}

TEST(IStringTest, CodePageTextCannotMoveBack)
{
    String cp = fromCodePage("abc");
    EXPECT_FALSE(cp->canMoveBack());
    StringPosition p = cp->positionAt(2);
    EXPECT_THROW(cp->previousChar(p), CMethodNotImplementedError);
    StringPosition start{0, 0};
    EXPECT_EQ(cp->previousChar(start), 0u);
    EXPECT_TRUE(utf8(aEuro, 6)->canMoveBack());
}

TEST(IStringTest, SmallAccessors)
{
    String w(L"wide");
    EXPECT_TRUE(w->isInEncoding(0x36314655));  // "UF16"
    EXPECT_EQ(w->getEncodingId(), EncodingIdUTF16);
    EXPECT_FALSE(w->isNull());
    EXPECT_TRUE(String()->isNull());
    EXPECT_STREQ(w->getEncoding()->getName(), "UTF-16");
    EXPECT_EQ(w->byteLength(), 8);
    EXPECT_TRUE(w->hasTerminatedBuffer());
    EXPECT_EQ(w->terminatedCopy().get(), w.get());
}

TEST(IStringTest, SlicesShareTheBufferAndKeepTheSourceAlive)
{
    String slice;
    const std::uint8_t* sourceData;
    {
        String source = fromCodePage("Hello World");
        sourceData = source.data();
        slice = source.substring(6, -1);
    }
    EXPECT_EQ(slice.length(), 5);
    EXPECT_EQ(slice.data(), sourceData + 6);
    EXPECT_EQ(slice->positionAt(0), (StringPosition{0, 0}));
    EXPECT_FALSE(slice->hasTerminatedBuffer());
    EXPECT_EQ(slice, "World");
    String inner = slice.substring(1, 3);
    slice = String();
    EXPECT_EQ(inner, "or");
    String copy = terminatedCopy(inner);
    EXPECT_TRUE(copy->hasTerminatedBuffer());
    EXPECT_EQ(copy.data()[2], 0);
    EXPECT_EQ(copy, "or");
}

TEST(IStringTest, CompareToOrdersByCodePointsAcrossEncodings)
{
    String a = fromUTF8("abc");
    String b = fromWChar(L"abc");
    EXPECT_EQ(a->compareTo(b.get()), 0);
    EXPECT_EQ(a->compareTo(fromWChar(L"abd").get()), -1);
    P<CPlainObject> object = P<CPlainObject>::adopt(new CPlainObject);
    EXPECT_NE(a->compareTo(object.get()), 0);
}

// Looking ahead without consuming, searching ahead, and the parser's token readers on top.
#include "tavu/CEndOfStreamError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CParseError.h"
#include "tavu/CParserBase.h"
#include "tavu/CPeekableInStream.h"
#include "tavu/CStringInStream.h"
#include "tavu/ISignal.h"
#include "tavu/ISignalFactory.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using tavu::CPeekableInStream;
using tavu::P;

namespace {

using Bytes = std::vector<std::uint8_t>;

P<CPeekableInStream> over(std::size_t n)
{
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i);
    P<tavu::IMemoryBlock> block =
        P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(static_cast<std::int32_t>(n), data.data()));
    P<tavu::CMemoryIOStream> source = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream(block.get(), nullptr));
    return P<CPeekableInStream>::adopt(new CPeekableInStream(source.get()));
}

Bytes peek(CPeekableInStream& s, std::int32_t n)
{
    Bytes b(static_cast<std::size_t>(n));
    b.resize(static_cast<std::size_t>(s.peek(b.data(), n)));
    return b;
}

Bytes read(CPeekableInStream& s, std::int32_t n)
{
    Bytes b(static_cast<std::size_t>(n));
    b.resize(static_cast<std::size_t>(s.read(b.data(), n)));
    return b;
}

P<tavu::IMemoryBlock> pattern(Bytes bytes)
{
    return P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()));
}

tavu::IPeekableInStream& looking(CPeekableInStream& s) { return s; }
tavu::IInStream& reading(CPeekableInStream& s) { return s; }

TEST(PeekableStream, PeeksContinueAndAReadDeliversThemAgain)
{
    P<CPeekableInStream> s = over(8);
    EXPECT_EQ(peek(*s, 2), (Bytes{0, 1}));
    EXPECT_EQ(peek(*s, 2), (Bytes{2, 3}));
    EXPECT_EQ(looking(*s).getPosition(), 4);
    EXPECT_EQ(reading(*s).getPosition(), 0);
    EXPECT_EQ(read(*s, 4), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(read(*s, 8), (Bytes{4, 5, 6, 7}));
    EXPECT_TRUE(s->isEndOfStream());
}

TEST(PeekableStream, ConsumeSkipsWhatWasLookedAt)
{
    P<CPeekableInStream> s = over(8);
    EXPECT_EQ(peek(*s, 4).size(), 4u);
    s->consumePeek();
    EXPECT_EQ(read(*s, 2), (Bytes{4, 5}));

    P<CPeekableInStream> t = over(8);
    peek(*t, 4);
    t->rewindPeek();
    EXPECT_EQ(peek(*t, 1), (Bytes{0}));
}

TEST(PeekableStream, SkipsTakeFromTheBufferFirst)
{
    P<CPeekableInStream> s = over(8);
    peek(*s, 4);
    EXPECT_EQ(s->skip(3), 3);
    EXPECT_EQ(read(*s, 3), (Bytes{3, 4, 5}));
    EXPECT_EQ(s->skip(10), 2);
    EXPECT_TRUE(s->isEndOfStream());
}

TEST(PeekableStream, PeekAtTheEndGivesWhatThereIs)
{
    P<CPeekableInStream> s = over(3);
    EXPECT_EQ(peek(*s, 5), (Bytes{0, 1, 2}));
    EXPECT_EQ(peek(*s, 1), Bytes{});
    EXPECT_FALSE(s->isEndOfStream());
    Bytes b(5);
    EXPECT_THROW(s->readFully(b.data(), 5), tavu::CEndOfStreamError);
}

TEST(PeekableStream, FindLooksOnlyInsideTheWindow)
{
    P<CPeekableInStream> s = over(16);
    read(*s, 2);
    // Bytes 6 and 7 lie at offsets 4 and 5 from the cursor.
    EXPECT_EQ(s->find(pattern({6, 7}).get(), 6, nullptr), 4);
    EXPECT_EQ(s->find(pattern({6, 7}).get(), 5, nullptr), -1);
    EXPECT_EQ(s->find(pattern({6, 7}).get(), 0, nullptr), -1);
    EXPECT_EQ(s->find(pattern({6, 9}).get(), 10, nullptr), -1);
    EXPECT_EQ(reading(*s).getPosition(), 2);
    EXPECT_EQ(read(*s, 1), (Bytes{2}));
    EXPECT_THROW(s->find(pattern({}).get(), 4, nullptr), tavu::CInvalidArgError);
}

TEST(PeekableStream, FindStopsUnderASetSignal)
{
    P<CPeekableInStream> s = over(16);
    P<tavu::ISignal> stop = tavu::getSignalFactory()->createSignal();
    stop->set();
    EXPECT_EQ(s->find(pattern({3}).get(), 8, stop.get()), -1);
    EXPECT_EQ(read(*s, 1), (Bytes{0}));
}

class Parser : public tavu::CParserBase {
public:
    explicit Parser(const wchar_t* text)
    {
        P<tavu::IInStream> source = P<tavu::IInStream>::adopt(new tavu::CStringInStream(text));
        setStream(P<CPeekableInStream>::adopt(new CPeekableInStream(source.get())).get());
    }
};

std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const tavu::CParseError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(ParserTokens, PeekIsRepeatableAndExpectConsumes)
{
    Parser p(L"ab");
    EXPECT_EQ(p.peekChar(), u'a');
    EXPECT_EQ(p.peekChar(), u'a');
    p.expectChar(u'a');
    EXPECT_EQ(p.peekChar(), u'b');
    p.expectCharIgnoreCase(u'B');
    EXPECT_FALSE(p.hasMore());
    EXPECT_EQ(messageOf([&] { p.peekChar(); }), "unexpected end of stream");
    EXPECT_EQ(messageOf([&] { p.expectChar(u'c'); }), "unexspected end of stream");
}

TEST(ParserTokens, AWrongCharacterNamesBothAndTheBytePosition)
{
    Parser p(L"xy");
    EXPECT_EQ(messageOf([&] { p.expectChar(u'a'); }), "Expected char 'a' not found at postion 2 - found 'x'");
}

TEST(ParserTokens, WhitespaceAndDigits)
{
    Parser p(L" \t\r\n7");
    p.skipWhitespace();
    EXPECT_TRUE(p.isDigitNext());
    EXPECT_TRUE(p.isNonZeroDigitNext());
    EXPECT_FALSE(p.isZeroDigitNext());
    EXPECT_EQ(tavu::CParserBase::digitValue(p.peekChar(), true), 7);
    p.skipChars(1);
    EXPECT_FALSE(p.isDigitNext());

    Parser blanks(L"   ");
    EXPECT_EQ(messageOf([&] { blanks.skipWhitespace(); }), "end of stream found while advancing ignored chars");

    EXPECT_EQ(tavu::CParserBase::digitValue(u'q', false), -1);
    EXPECT_EQ(messageOf([] { tavu::CParserBase::digitValue(u'q', true); }), "not a number value");
    Parser zero(L"0");
    EXPECT_TRUE(zero.isZeroDigitNext());
    EXPECT_THROW(zero.skipChars(2), tavu::CEndOfStreamError);
}

} // namespace

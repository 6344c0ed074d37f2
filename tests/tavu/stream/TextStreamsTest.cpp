// Streams between texts and bytes: string in/out streams, the line tokenizer and the
// Base64 streams.
#include "tavu/CBase64InStream.h"
#include "tavu/CBase64OutStream.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMemoryBlock.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/CStringInStream.h"
#include "tavu/CStringLineTokenizerEnum.h"
#include "tavu/CStringOutStream.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tavu::P;
using tavu::String;

namespace {

using Bytes = std::vector<std::uint8_t>;

std::wstring wide(const String& s)
{
    String w = tavu::toWChar(s);
    return std::wstring(tavu::wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

Bytes contents(tavu::CMemoryIOStream& s)
{
    P<tavu::IMemoryBlock> block = s.getMemoryBlock();
    return Bytes(block->getConstData(), block->getConstData() + block->getSize());
}

P<tavu::CMemoryIOStream> streamOver(const Bytes& bytes)
{
    P<tavu::IMemoryBlock> block =
        P<tavu::IMemoryBlock>::adopt(new tavu::CMemoryBlock(static_cast<std::int32_t>(bytes.size()), bytes.data()));
    return P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream(block.get(), nullptr));
}

Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

TEST(StringInStream, NarrowAndWideTextsGiveTheirBytes)
{
    tavu::CStringInStream narrow("abc");
    EXPECT_EQ(narrow.getSize(), 3);
    EXPECT_FALSE(narrow.getURI());

    tavu::CStringInStream wideText(L"ab\u00e4");
    EXPECT_EQ(wideText.getSize(), 6);
    std::uint8_t b[6];
    wideText.readFully(b, 6);
    EXPECT_EQ(Bytes(b, b + 6), (Bytes{'a', 0, 'b', 0, 0xE4, 0}));
    EXPECT_TRUE(wideText.isEndOfStream());
    EXPECT_THROW(wideText.readFully(b, 1), tavu::CEndOfStreamError);
}

TEST(StringInStream, EmptyTextIsAtItsEndAndCloseReachesTheBuffer)
{
    tavu::CStringInStream empty("");
    EXPECT_TRUE(empty.isEndOfStream());
    std::uint8_t b[1];
    EXPECT_EQ(empty.read(b, 1), 0);

    tavu::CStringInStream s("xyz");
    s.close();
    EXPECT_TRUE(s.isClosed());
    try {
        s.read(b, 1);
        FAIL() << "read a closed stream";
    } catch (const tavu::CStreamClosedError& e) {
        EXPECT_EQ(e.getMessage(), String("The stream has been closed."));
    }
}

TEST(StringOutStream, CollectsTextAcrossWritesAndAfterClose)
{
    tavu::CStringOutStream s;
    EXPECT_EQ(s.getSize(), 0);
    EXPECT_TRUE(s.getString().isEmpty());
    s.write("a", 1);
    s.write("bc", 2);
    EXPECT_EQ(wide(s.getString()), L"abc");
    EXPECT_EQ(s.getSize(), 3);
    s.close();
    EXPECT_TRUE(s.isClosed());
    EXPECT_EQ(s.writeSome("d", 1), 1);
    EXPECT_EQ(wide(s.getString()), L"abcd");
    EXPECT_EQ(wide(s.getString()), L"abcd");
}

TEST(StringOutStream, GrowsPastItsInitialCapacity)
{
    tavu::CStringOutStream s(4);
    std::string text(100, 'q');
    s.write(text.data(), 100);
    EXPECT_EQ(s.getSize(), 100);
    EXPECT_EQ(wide(s.getString()), std::wstring(100, L'q'));
    EXPECT_THROW(tavu::CStringOutStream(-1), tavu::CInvalidArgError);
}

struct LineCase {
    const wchar_t* text;
    std::vector<std::wstring> lines;
};

TEST(LineTokenizer, SplitsAtLineFeedsOnly)
{
    const std::vector<LineCase> cases = {
        {L"", {}},
        {L"\n", {L""}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {L"a\r\nb\r\n", {L"a", L"b"}},
        {L"a\rb", {L"ab"}},
        {L"one", {L"one"}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        tavu::CStringLineTokenizerEnum lines{String(c.text)};
        EXPECT_EQ(lines.countElements(), static_cast<std::int32_t>(c.lines.size()));
        std::vector<std::wstring> got;
        while (lines.hasMoreElements()) got.push_back(wide(lines.nextElement()));
        EXPECT_EQ(got, c.lines);
    }
}

TEST(LineTokenizer, CountsTheWholeTextAndRewinds)
{
    tavu::CStringLineTokenizerEnum lines{String(L"a\nb\nc")};
    EXPECT_EQ(wide(lines.nextElement()), L"a");
    EXPECT_EQ(wide(lines.nextElement()), L"b");
    EXPECT_EQ(lines.countElements(), 3);
    EXPECT_EQ(wide(lines.nextElement()), L"c");
    EXPECT_FALSE(lines.hasMoreElements());
    EXPECT_TRUE(lines.nextElement().isEmpty());
    EXPECT_FALSE(lines.hasMoreElements());
    lines.rewind();
    EXPECT_EQ(wide(lines.nextElement()), L"a");
}

Bytes encode(const Bytes& raw)
{
    P<tavu::CMemoryIOStream> target = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream);
    {
        P<tavu::CBase64OutStream> out = P<tavu::CBase64OutStream>::adopt(new tavu::CBase64OutStream(target.get()));
        if (!raw.empty()) out->write(raw.data(), static_cast<std::int32_t>(raw.size()));
        out->flush();
    }
    return contents(*target);
}

Bytes decode(const Bytes& text, std::int32_t ask = 1 << 20)
{
    P<tavu::CMemoryIOStream> source = streamOver(text);
    tavu::CBase64InStream in(source.get());
    Bytes out(static_cast<std::size_t>(ask));
    std::int32_t n = in.read(out.data(), ask);
    out.resize(static_cast<std::size_t>(n));
    EXPECT_TRUE(in.isEndOfStream());
    return out;
}

Bytes withNul(const std::string& s)
{
    Bytes b = bytesOf(s);
    b.push_back(0);
    return b;
}

// The vectors of RFC 4648 section 10 with their pad characters dropped, as
// `base64 | tr -d '=\n'` prints them.
TEST(Base64, EncodesTheRfcVectorsWithoutPadding)
{
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"},
        {"\x01\x02\x03", "AQID"}, {std::string("\xff\xfe\x00\x80\x7f", 5), "//4AgH8"},
    };
    for (const auto& [raw, text] : vectors) {
        SCOPED_TRACE(text);
        EXPECT_EQ(encode(bytesOf(raw)), withNul(text));
        EXPECT_EQ(decode(withNul(text)), bytesOf(raw));
    }
}

TEST(Base64, DecodesWithoutValidating)
{
    EXPECT_EQ(decode(bytesOf("Zg")).size(), 1u);
    EXPECT_TRUE(decode(bytesOf("Z")).empty());
    // Pad characters are not recognised: two of them still make a group of four.
    EXPECT_EQ(decode(bytesOf("Zg==")).size(), 3u);
    // Nothing after the first NUL is read as text.
    Bytes trailing = withNul("Zm9v");
    trailing.push_back('Z');
    trailing.push_back('g');
    EXPECT_EQ(decode(trailing), bytesOf("foo"));
}

TEST(Base64, ShortReadFullyIsNoErrorAndTheSizeIsUnknown)
{
    P<tavu::CMemoryIOStream> source = streamOver(withNul("AQID"));
    tavu::CBase64InStream in(source.get());
    std::uint8_t b[10];
    in.readFully(b, 10);
    EXPECT_EQ(in.getPosition(), 3);
    EXPECT_EQ(in.getSize(), -1);
    EXPECT_EQ(Bytes(b, b + 3), (Bytes{1, 2, 3}));
}

TEST(Base64, ReadsAndSkipsInPieces)
{
    Bytes raw(5000);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 31 + 7);
    P<tavu::CMemoryIOStream> source = streamOver(encode(raw));
    tavu::CBase64InStream in(source.get());
    EXPECT_EQ(in.skip(1000), 1000);
    Bytes got(4000);
    EXPECT_EQ(in.read(got.data(), 1500), 1500);
    EXPECT_EQ(in.read(got.data() + 1500, 4000), 2500);
    EXPECT_EQ(got, Bytes(raw.begin() + 1000, raw.end()));
    EXPECT_EQ(in.getPosition(), 5000);
    EXPECT_EQ(in.read(got.data(), 1), 0);
}

TEST(Base64, RoundTripsEveryLengthUpToSomeGroups)
{
    for (std::size_t n = 0; n < 40; ++n) {
        Bytes raw(n);
        for (std::size_t i = 0; i < n; ++i) raw[i] = static_cast<std::uint8_t>(255 - i * 13);
        EXPECT_EQ(decode(encode(raw)), raw) << n;
    }
}

TEST(Base64, EachByteIsEmittedOnce)
{
    P<tavu::CMemoryIOStream> target = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream);
    {
        tavu::CBase64OutStream out(target.get());
        out.write("\x01\x02\x03", 3);
        out.flush();
        out.flush();
        EXPECT_EQ(contents(*target), withNul("AQID"));
    }
    // Released after its flush: nothing more.
    EXPECT_EQ(contents(*target), withNul("AQID"));

    P<tavu::CMemoryIOStream> unflushed = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream);
    {
        tavu::CBase64OutStream out(unflushed.get());
        out.write("foo", 3);
    }
    // Released without a flush: the text comes once, at destruction.
    EXPECT_EQ(contents(*unflushed), withNul("Zm9v"));

    P<tavu::CMemoryIOStream> empty = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream);
    {
        tavu::CBase64OutStream out(empty.get());
        out.flush();
    }
    EXPECT_EQ(contents(*empty), Bytes{0});
}

TEST(Base64, CloseReachesTheWrappedStreams)
{
    P<tavu::CMemoryIOStream> target = P<tavu::CMemoryIOStream>::adopt(new tavu::CMemoryIOStream);
    {
        tavu::CBase64OutStream out(target.get());
        out.write("a", 1);
        out.close();
        EXPECT_TRUE(target->isClosed());
        EXPECT_THROW(out.flush(), tavu::CStreamClosedError);
    }
    P<tavu::CMemoryIOStream> source = streamOver(withNul("AQID"));
    tavu::CBase64InStream in(source.get());
    in.close();
    EXPECT_TRUE(source->isClosed());
}

} // namespace

// The text-file reader: byte-order marks decide the decoding, lines drop carriage returns
// while the text keeps them, and reading past the last line is an error.
#include "TestFileStreams.h"

#include "tavu/CException.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CMemoryIOStream.h"
#include "tavu/CTextFileReader.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavu;

namespace {

// The length is given in characters, bytes halved for Windows' 16-bit wchar_t, so text holding a
// zero character compares in full; a bare pointer would end it at the first zero.
std::wstring wide(const String& s)
{
    String w = toWChar(s);
    return std::wstring(wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

P<CTextFileReader> readerOf(const std::string& bytes, TextEncoding encoding = TextEncoding::UTF8)
{
    P<CMemoryIOStream> stream = P<CMemoryIOStream>::adopt(new CMemoryIOStream);
    stream->write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    // Writing leaves the position behind the last byte, so without this rewind the reader would
    // start at the end and find no text.
    stream->seek(0);
    return P<CTextFileReader>::adopt(new CTextFileReader(P<IInStream>(stream.get()), encoding));
}

// Starts at the reader's current line and uses it up: afterwards hasMoreLines() is false until
// reset() is called.
std::vector<std::wstring> linesOf(ITextFileReader& reader)
{
    std::vector<std::wstring> lines;
    while (reader.hasMoreLines()) lines.push_back(wide(reader.readLine()));
    return lines;
}

} // namespace

TEST(TextFileReader, DetectsMarks)
{
    // Rows with zero bytes give their length, since a string built from the bare literal would end
    // at the first zero. The longer mark has to win: FF FE 00 00 is UTF-32 although its first two
    // bytes alone mean UTF-16. An incomplete mark, such as 00 00 FE or a lone FF, counts as none.
    struct Case {
        std::string bytes;
        ByteOrderMark mark;
    } cases[] = {
        {"", ByteOrderMark::None},
        {"\xEF\xBB\xBF", ByteOrderMark::UTF8},
        {"\xFE\xFF", ByteOrderMark::UTF16BigEndian},
        {"\xFF\xFE", ByteOrderMark::UTF16LittleEndian},
        {std::string("\xFF\xFE\x41\x00", 4), ByteOrderMark::UTF16LittleEndian},
        {std::string("\xFF\xFE\x00\x00", 4), ByteOrderMark::UTF32LittleEndian},
        {std::string("\x00\x00\xFE\xFF", 4), ByteOrderMark::UTF32BigEndian},
        {std::string("\x00\x00\xFE", 3), ByteOrderMark::None},
        {"\xFF", ByteOrderMark::None},
        {"+/v8", ByteOrderMark::UTF7},
        {"+/v+", ByteOrderMark::UTF7},
        {"+/", ByteOrderMark::None},
        {"+/x1", ByteOrderMark::None},
        {"\xF7\x64\x4C", ByteOrderMark::UTF1},
        {"\xDD\x73\x66\x73", ByteOrderMark::UTFEBCDIC},
        {"\x0E\xFE\xFF", ByteOrderMark::SCSU},
        {"\xFB\xEE", ByteOrderMark::BOCU1},
        {"\x84\x31\x95\x33", ByteOrderMark::GB18030},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTextFileReader::detectByteOrderMark(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())), c.mark)
            << static_cast<int>(c.mark);
}

TEST(TextFileReader, DecodesByMarkOrByTheNamedEncoding)
{
    // In the rows that begin with a mark and name CodePage, the mark overrides the named encoding
    // and is not part of the text. Without a mark, UTF16 and UTF32 are read low byte first: 41 00
    // 00 00 gives "A". The UTF-8 row splits its literal after the mark because c, a and f are hex
    // digits and would be taken into the \xBF escape.
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        const wchar_t* text;
    } cases[] = {
        {std::string("\xFE\xFF\x00\x41\x00\x0A\x00\x42", 8), TextEncoding::CodePage, L"A\nB"},
        {std::string("\xFF\xFE\x41\x00\xE9\x00", 6), TextEncoding::CodePage, L"A\u00e9"},
        {std::string("\x00\x00\xFE\xFF\x00\x01\xF6\x00\x00\x00\x00\x41", 12), TextEncoding::CodePage, L"\U0001F600A"},
        {std::string("\xFF\xFE\x00\x00\x00\xF6\x01\x00\x42\x00\x00\x00", 12), TextEncoding::CodePage, L"\U0001F600B"},
        {"\xEF\xBB\xBF" "caf\xC3\xA9", TextEncoding::CodePage, L"caf\u00e9"},
        {"caf\xC3\xA9", TextEncoding::UTF8, L"caf\u00e9"},
        {"caf\xE9", TextEncoding::Latin1, L"caf\u00e9"},
        {std::string("A\0B\0", 4), TextEncoding::UTF16, L"AB"},
        {std::string("\x41\x00\x00\x00", 4), TextEncoding::UTF32, L"A"},
        // Text that merely starts like a mark keeps every character.
        {"+/path", TextEncoding::UTF8, L"+/path"},
        {"\xFB\xEE", TextEncoding::Latin1, L"\u00fb\u00ee"},
        {"\xEF\xBB\xBF", TextEncoding::CodePage, L""},
        {"", TextEncoding::UTF8, L""},
    };
    for (const Case& c : cases) EXPECT_EQ(wide(readerOf(c.bytes, c.encoding)->getText()), c.text) << c.text;
}

// Lines end at the line feed and lose the carriage return before it, so "a\r\nb" gives "a" and
// "b". Asking for the text or the line count does not move the reading position, which is why
// linesOf still gets both lines afterwards.
TEST(TextFileReader, LinesDropCarriageReturnsButTheTextKeepsThem)
{
    P<CTextFileReader> reader = readerOf("a\r\nb");
    EXPECT_EQ(wide(reader->getText()), L"a\r\nb");
    EXPECT_EQ(reader->getLineCount(), 2);
    EXPECT_EQ(linesOf(*reader), (std::vector<std::wstring>{L"a", L"b"}));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        reader->readLine();
        FAIL() << "no error past the last line";
    } catch (const CException& e) {
        EXPECT_EQ(wide(e.getMessage()), L"Error readline. No more lines to read");
    }
    reader->reset();
    EXPECT_EQ(wide(reader->readLine()), L"a");
    EXPECT_EQ(reader->getLineCount(), 2);

    // Empty text has no lines at all, not one empty line, so the very first readLine() already
    // throws.
    P<CTextFileReader> empty = readerOf("");
    EXPECT_EQ(empty->getLineCount(), 0);
    EXPECT_FALSE(empty->hasMoreLines());
    EXPECT_THROW(empty->readLine(), CException);
}

TEST(TextFileReader, ReadAllJoinsTheRemainingLines)
{
    // Empty lines ahead of the first text leave no line feeds in the result, while those between
    // texts are kept. The closing line feed of "x\n\ny\n" is not given back either.
    EXPECT_EQ(wide(readerOf("\n\nx")->readAll()), L"x");
    EXPECT_EQ(wide(readerOf("x\n\ny\n")->readAll()), L"x\n\ny");
    P<CTextFileReader> reader = readerOf("1\n2\n3");
    // Consumes "1", so readAll() joins only what follows the reading position and leaves nothing
    // behind it.
    reader->readLine();
    EXPECT_EQ(wide(reader->readAll()), L"2\n3");
    EXPECT_FALSE(reader->hasMoreLines());
}

TEST(TextFileReader, OpensFilesThroughTheStreamManager)
{
    // Declared before the reader and so destroyed after it: whatever the reader still holds of the
    // file is released before the folder is deleted.
    settingsTest::TempFolder folder;
    settingsTest::writeFileBytes(folder.path(L"sheet.txt"), "\xEF\xBB\xBFone\r\ntwo\n");
    CTextFileReader reader(*folder.uri(L"sheet.txt"), TextEncoding::CodePage);
    EXPECT_EQ(linesOf(reader), (std::vector<std::wstring>{L"one", L"two"}));

    // The error comes from the constructor itself, so a reader for a missing file never exists.
    EXPECT_THROW(CTextFileReader(*folder.uri(L"missing.txt"), TextEncoding::UTF8), CFileNotFoundError);
}

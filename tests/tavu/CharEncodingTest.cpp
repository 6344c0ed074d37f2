/*
 * Checks the five character encodings through their common interface: identity, decoding forward
 * and backward, counting, offsets, encoding and batches. The strict calls, decodeAt and
 * decodeBefore, refuse a position where no valid character lies, while decodeNext and
 * decodePrevious pass over invalid bytes to the nearest one. Positions are byte offsets, and -1
 * means that there is no character. The small helpers turn the out-parameters into values that a
 * test can compare. Most cases use UTF-8, and the others show where an encoding differs.
 */
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/charEncodings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavu;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The byte position after the character, or -1, and the code point. On -1 the tests do not look at
// c.
struct Decoded {
    std::int32_t next;
    std::uint32_t c;
};

Decoded decodeAt(const ICharEncoding& e, const Bytes& b, std::int32_t pos = 0)
{
    // Not a code point, so a decoder that reports success without storing one does not match an
    // expected value.
    std::uint32_t c = 0xFFFFFFFF;
    std::int32_t next = e.decodeAt(c, b.data(), static_cast<std::int32_t>(b.size()), pos);
    return {next, c};
}

Decoded decodeNext(const ICharEncoding& e, const Bytes& b, std::int32_t pos = 0)
{
    std::uint32_t c = 0xFFFFFFFF;
    std::int32_t next = e.decodeNext(c, b.data(), static_cast<std::int32_t>(b.size()), pos);
    return {next, c};
}

std::int32_t len(const Bytes& b) { return static_cast<std::int32_t>(b.size()); }

// The bytes that encode produced from position 0. A character that is refused or does not fit
// leaves the end at 0, so the result is empty. The room can be cut to less than the character
// needs.
Bytes encoded(const ICharEncoding& e, std::uint32_t c, std::int32_t room = 8)
{
    // The filler keeps a byte that encode counted but did not write from passing as 0.
    Bytes out(static_cast<std::size_t>(room), 0xEE);
    std::int32_t end = e.encode(c, out.data(), room, 0);
    out.resize(static_cast<std::size_t>(end));
    return out;
}

} // namespace

TEST(CharEncodingTest, IdentityOfTheFiveEncodings)
{
    struct Row {
        const ICharEncoding& e;
        const char* memoryId;
        const char* name;
        // -1 means that the maximum is not compared, as for the code page.
        std::int32_t maxSize;
        bool backward;
    };
    const Row rows[] = {
        {*getLatin1CharEncoding(), "LAT1", "Latin-1", 1, true},
        {*getUTF16CharEncoding(), "UF16", "UTF-16", 4, true},
        {*getUTF32CharEncoding(), "UF32", "UTF-32", 4, true},
        {*getUTF8CharEncoding(), "UTF8", "UTF-8", 4, true},
        {*getCPCharEncoding(), "CDPG", "CodePage", -1, false},
    };
    for (const Row& r : rows) {
        std::uint32_t id = r.e.getId();
        // The id is compared by its bytes in memory, so on a little-endian machine the first
        // letter is the lowest byte of the number.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&id), 4), r.memoryId);
        EXPECT_STREQ(r.e.getName(), r.name);
        if (r.maxSize > 0) {
            EXPECT_EQ(r.e.getMaxCharSize(), r.maxSize) << r.name;
        }
        EXPECT_EQ(r.e.canDecodeBackward(), r.backward) << r.name;
    }
    // Repeated calls must hand out the same object.
    EXPECT_EQ(getUTF8CharEncoding().get(), getUTF8CharEncoding().get());
}

TEST(CharEncodingTest, Utf8StrictAndTolerantDecoding)
{
    const ICharEncoding& u8 = *getUTF8CharEncoding();
    struct Row {
        Bytes bytes;
        std::int32_t next;  // decodeAt at 0; -1 = invalid
        std::uint32_t c;
    };
    // The valid rows cover one to four bytes up to the last code point. In C3 A9, the lead gives 3
    // and the continuation 0x29, so 3 * 64 + 0x29 = 0xE9.
    const Row rows[] = {
        {{0x41}, 1, 0x41},
        {{0xC3, 0xA9}, 2, 0xE9},
        {{0xE2, 0x82, 0xAC}, 3, 0x20AC},
        {{0xF0, 0x9F, 0x98, 0x80}, 4, 0x1F600},
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4, 0x10FFFF},
        {{0xED, 0xA0, 0x80}, 3, 0xD800},        // surrogate values pass as three bytes
        {{0xC0, 0x80}, -1, 0},                  // overlong zero
        {{0xF4, 0x90, 0x80, 0x80}, -1, 0},      // above U+10FFFF
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, -1, 0},
        {{0x80}, -1, 0},                        // stray continuation
        {{0xE2, 0x82}, -1, 0},                  // truncated at the end of the buffer
        {{0xC3, 0x41}, -1, 0},
    };
    for (const Row& r : rows) {
        Decoded d = decodeAt(u8, r.bytes);
        EXPECT_EQ(d.next, r.next) << "first byte " << int(r.bytes[0]);
        if (r.next > 0) {
            EXPECT_EQ(d.c, r.c);
        }
        // At position 0 the size of a character equals the position after it, so one column serves
        // both calls, -1 included.
        EXPECT_EQ(u8.getCharSize(r.bytes.data(), len(r.bytes), 0), r.next);
    }
    // Tolerant decoding skips the invalid bytes: C0 80 holds no character at all.
    EXPECT_EQ(decodeNext(u8, {0xC0, 0x80}).next, -1);
    // The two bad bytes are passed over and 42 is decoded, so the position after it is 3, not 1.
    Decoded skipped = decodeNext(u8, {0xC0, 0x80, 0x42});
    EXPECT_EQ(skipped.next, 3);
    EXPECT_EQ(skipped.c, 0x42u);
}

TEST(CharEncodingTest, Utf8CountingAndOffsetsSkipInvalidBytes)
{
    const ICharEncoding& u8 = *getUTF8CharEncoding();
    // The stray 80 counts as no character, which leaves A and B.
    const Bytes b{0x41, 0x80, 0x42};
    EXPECT_EQ(u8.countChars(b.data(), len(b), 0), 2);
    EXPECT_EQ(u8.getByteOffset(b.data(), len(b), 0), 0);
    // The offset of character 2 of 2 is the end of the buffer, a valid answer; only an index
    // beyond the count gives -1.
    EXPECT_EQ(u8.getByteOffset(b.data(), len(b), 2), 3);
    EXPECT_EQ(u8.getByteOffset(b.data(), len(b), 3), -1);
    EXPECT_EQ(u8.findCharStart(b.data(), len(b), 1), 2);

    // Characters of one, two and three bytes, starting at 0, 1 and 3.
    const Bytes text{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    EXPECT_EQ(u8.countChars(text.data(), len(text), 0), 3);
    EXPECT_EQ(u8.getByteOffset(text.data(), len(text), 2), 3);
    // A length that ends inside a character stops there and never reads beyond it.
    EXPECT_EQ(u8.countChars(text.data(), 5, 0), 2);
    // Position 7 lies beyond the 6 bytes and is refused rather than read.
    EXPECT_EQ(decodeNext(u8, text, 7).next, -1);
}

TEST(CharEncodingTest, Utf8BackwardDecoding)
{
    const ICharEncoding& u8 = *getUTF8CharEncoding();
    const Bytes text{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    std::uint32_t c = 0;
    // The position given is the end of the character, and the answer is its start: from 6 back to
    // 3.
    EXPECT_EQ(u8.decodeBefore(c, text.data(), len(text), 6), 3);
    EXPECT_EQ(c, 0x20ACu);
    EXPECT_EQ(u8.decodePrevious(c, text.data(), len(text), 3), 1);
    EXPECT_EQ(c, 0xE9u);
    EXPECT_EQ(u8.findPrevCharStart(text.data(), len(text), 3), 1);
    // Nothing lies before position 0.
    EXPECT_EQ(u8.decodeBefore(c, text.data(), len(text), 0), -1);
    // A lead byte whose sequence does not end at the position is no character for the strict
    // form; the tolerant one passes over the stray bytes to the A.
    const Bytes broken{0x41, 0xE2, 0x82};
    EXPECT_EQ(u8.decodeBefore(c, broken.data(), len(broken), 3), -1);
    EXPECT_EQ(u8.decodePrevious(c, broken.data(), len(broken), 3), 0);
    EXPECT_EQ(c, 0x41u);
}

TEST(CharEncodingTest, Utf8Encoding)
{
    const ICharEncoding& u8 = *getUTF8CharEncoding();
    EXPECT_EQ(encoded(u8, 0x41), (Bytes{0x41}));
    EXPECT_EQ(encoded(u8, 0xE9), (Bytes{0xC3, 0xA9}));
    EXPECT_EQ(encoded(u8, 0x20AC), (Bytes{0xE2, 0x82, 0xAC}));
    EXPECT_EQ(encoded(u8, 0x1F600), (Bytes{0xF0, 0x9F, 0x98, 0x80}));
    // A surrogate is encoded here as it is decoded, in three bytes; UTF-16 refuses to encode it.
    EXPECT_EQ(encoded(u8, 0xD800), (Bytes{0xED, 0xA0, 0x80}));
    EXPECT_EQ(encoded(u8, 0x110000), Bytes{});
    // Size 0 is how a character that cannot be encoded is reported, so code point 0 must still
    // answer 1.
    EXPECT_EQ(u8.getEncodedSize(0x110000), 0);
    EXPECT_EQ(u8.getEncodedSize(0), 1);
    // Not enough room: nothing is written, the position stays.
    EXPECT_EQ(encoded(u8, 0x1F600, 3), Bytes{});
}

TEST(CharEncodingTest, Utf16PairsAndLoneSurrogates)
{
    const ICharEncoding& u16 = *getUTF16CharEncoding();
    // Two little-endian units, D83D and DE00. The character is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    const Bytes pair{0x3D, 0xD8, 0x00, 0xDE};
    Decoded d = decodeAt(u16, pair);
    EXPECT_EQ(d.next, 4);
    EXPECT_EQ(d.c, 0x1F600u);
    EXPECT_EQ(u16.getCharSize(pair.data(), 4, 0), 4);

    // A low surrogate with no high one before it is invalid. The tolerant call passes over its 2
    // bytes and takes the A that ends at 4.
    const Bytes loneLow{0x00, 0xDE, 0x41, 0x00};
    EXPECT_EQ(u16.getCharSize(loneLow.data(), 4, 0), -1);
    Decoded next = decodeNext(u16, loneLow);
    EXPECT_EQ(next.next, 4);
    EXPECT_EQ(next.c, 0x41u);
    EXPECT_EQ(u16.countChars(loneLow.data(), 4, 0), 1);

    const Bytes loneHigh{0x3D, 0xD8};
    std::uint32_t c = 0;
    // Going backward, a lone high surrogate is answered as its own value, while the forward call
    // below refuses the same two bytes.
    EXPECT_EQ(u16.decodeBefore(c, loneHigh.data(), 2, 2), 0);
    EXPECT_EQ(c, 0xD83Du);
    EXPECT_EQ(decodeAt(u16, loneHigh).next, -1);
    // A high surrogate whose partner lies past the length is cut off, not read.
    EXPECT_EQ(decodeAt(u16, pair, 0).next, 4);
    // The buffer holds the whole pair but the length given is 3, so the second unit is incomplete.
    EXPECT_EQ(u16.decodeAt(c, pair.data(), 3, 0), -1);

    // Backward decoding joins the pair and answers the start of its high half, not position 2.
    EXPECT_EQ(u16.decodePrevious(c, pair.data(), 4, 4), 0);
    EXPECT_EQ(c, 0x1F600u);
    EXPECT_EQ(u16.findPrevCharStart(pair.data(), 4, 4), 0);
}

TEST(CharEncodingTest, Utf16Encoding)
{
    const ICharEncoding& u16 = *getUTF16CharEncoding();
    EXPECT_EQ(encoded(u16, 0x20AC), (Bytes{0xAC, 0x20}));
    EXPECT_EQ(encoded(u16, 0x1F600), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
    // A lone surrogate value has no UTF-16 form, since its unit would read as half of a pair.
    EXPECT_EQ(encoded(u16, 0xD800), Bytes{});
    EXPECT_EQ(encoded(u16, 0x110000), Bytes{});
    EXPECT_EQ(u16.getEncodedSize(0xDFFF), 0);
    EXPECT_EQ(u16.getEncodedSize(0), 2);
    // The pair needs 4 bytes. With room for 3, not even its first unit is written.
    EXPECT_EQ(encoded(u16, 0x1F600, 3), Bytes{});
}

TEST(CharEncodingTest, Latin1AndUtf32ByArithmetic)
{
    const ICharEncoding& l1 = *getLatin1CharEncoding();
    EXPECT_EQ(encoded(l1, 0xE9), (Bytes{0xE9}));
    // A character above 0xFF becomes a question mark, so its encoded size is 1 and not 0.
    EXPECT_EQ(encoded(l1, 0x20AC), (Bytes{'?'}));
    EXPECT_EQ(l1.getEncodedSize(0x20AC), 1);
    const Bytes text{0x41, 0xFF, 0x42};
    // Counting starts at position 1, so the first byte is left out.
    EXPECT_EQ(l1.countChars(text.data(), 3, 1), 2);
    EXPECT_EQ(l1.getByteOffset(text.data(), 3, 3), 3);
    EXPECT_EQ(l1.getByteOffset(text.data(), 3, 4), -1);
    EXPECT_EQ(decodeAt(l1, text, 1).c, 0xFFu);
    EXPECT_EQ(decodeAt(l1, text, 3).next, -1);

    const ICharEncoding& u32 = *getUTF32CharEncoding();
    // UTF-32 writes this value although it lies above U+10FFFF, where UTF-8 and UTF-16 write
    // nothing.
    EXPECT_EQ(encoded(u32, 0x110000), (Bytes{0x00, 0x00, 0x11, 0x00}));
    const Bytes units{0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0, 0x42, 0};  // two units and a half
    EXPECT_EQ(u32.countChars(units.data(), len(units), 0), 2);
    EXPECT_EQ(decodeAt(u32, units, 4).c, 0x1F600u);
    // Only 2 of the 4 bytes of a unit remain at 8.
    EXPECT_EQ(decodeAt(u32, units, 8).next, -1);
    // The offset after the last whole unit is 8, not the length 10.
    EXPECT_EQ(u32.getByteOffset(units.data(), len(units), 2), 8);
    EXPECT_EQ(u32.getByteOffset(units.data(), len(units), 3), -1);
}

TEST(CharEncodingTest, BatchDecodingRecordsStarts)
{
    const ICharEncoding& u8 = *getUTF8CharEncoding();
    const Bytes text{0x61, 0xC3, 0xA9, 0xE2, 0x82, 0xAC};
    std::uint32_t codes[16];
    std::int32_t starts[17];
    std::int32_t count = -1;
    // The answer is the position where decoding stopped, here the end of the text; count and
    // starts tell which characters were stored and where each began.
    EXPECT_EQ(u8.decodeForward(codes, 16, count, text.data(), len(text), 0, starts), 6);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(codes[0], 0x61u);
    EXPECT_EQ(codes[2], 0x20ACu);
    EXPECT_EQ(starts[1], 1);
    EXPECT_EQ(starts[2], 3);
    // With no room for codes the position comes back unchanged and count is set to 0. The starts
    // may be left out.
    EXPECT_EQ(u8.decodeForward(codes, 0, count, text.data(), len(text), 2, nullptr), 2);
    EXPECT_EQ(count, 0);

    // Codes and starts are stored in the order they are met, last character first. The room for
    // two is used up at position 1, so the leading 61 is not reached and a further call could go
    // on from there.
    EXPECT_EQ(u8.decodeBackward(codes, 2, count, text.data(), len(text), 6, starts), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(codes[0], 0x20ACu);
    EXPECT_EQ(codes[1], 0xE9u);
    EXPECT_EQ(starts[0], 3);
    EXPECT_EQ(starts[1], 1);
}

TEST(CharEncodingTest, CodePageDecodesForwardOnly)
{
    const ICharEncoding& cp = *getCPCharEncoding();
    const Bytes text{'a', 'b'};
    Decoded d = decodeAt(cp, text, 1);
    EXPECT_EQ(d.next, 2);
    EXPECT_EQ(d.c, 0x62u);
    // A value above 16 bits has no form here, and its size is 0.
    EXPECT_EQ(cp.getEncodedSize(0x10000), 0);
    EXPECT_EQ(encoded(cp, 'x'), (Bytes{'x'}));
    std::uint32_t c;
    // The three backward calls throw instead of answering -1, so callers should ask
    // canDecodeBackward first.
    EXPECT_THROW(cp.decodeBefore(c, text.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp.decodePrevious(c, text.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp.findPrevCharStart(text.data(), 2, 2), CMethodNotImplementedError);
}

TEST(CharEncodingTest, CodePageReadsBackWhatItWrites)
{
    const ICharEncoding& cp = *getCPCharEncoding();
    std::int32_t checked = 0;
    // Tries each nonzero 16-bit value, surrogates included. The size announced must equal the
    // bytes written even for a value that cannot be converted; a single byte must also decode to
    // the same value.
    for (std::uint32_t c = 1; c < 0x10000; ++c) {
        Bytes out = encoded(cp, c);
        ASSERT_EQ(static_cast<std::int32_t>(out.size()), cp.getEncodedSize(c)) << std::hex << c;
        if (out.size() != 1) continue;  // unconvertible, or a double-byte character
        ASSERT_EQ(decodeAt(cp, out).c, c) << std::hex << c;
        ++checked;
    }
    // A floor on the round trips made, so that the test cannot pass by skipping nearly every
    // value.
    EXPECT_GE(checked, 128);
    // The loop starts at 1, so 0 is checked here: it takes one byte and is not reported as
    // unencodable.
    EXPECT_EQ(cp.getEncodedSize(0), 1);
}

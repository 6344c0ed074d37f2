/*
 * Pins down how ByteReader reads integers, moves its position and fails. Reads at an offset leave
 * the position alone, while sequential reads advance it. A read that does not fit answers 0 and
 * marks the reader as failed, and that state lasts, so the tests make a new reader for each
 * independent failure. The buffers are small enough to check each expected value by hand.
 */
#include "tavu/ByteReader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using tavu::ByteReader;

namespace {

// Each byte holds its offset plus one, so an expected value shows which bytes were read and in
// which order.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

TEST(ByteReader, ReadsEachWidthInBothByteOrders) {
    ByteReader r(kBytes, sizeof kBytes);
    EXPECT_EQ(r.u8At(7), 0x08);
    EXPECT_EQ(r.u16LEAt(0), 0x0201);
    EXPECT_EQ(r.u16BEAt(0), 0x0102);
    EXPECT_EQ(r.u24BEAt(1), 0x020304u);
    EXPECT_EQ(r.u32LEAt(4), 0x08070605u);
    EXPECT_EQ(r.u32BEAt(4), 0x05060708u);
    EXPECT_EQ(r.u64LEAt(0), 0x0807060504030201ull);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.position(), 0u);

    // The offset reads above left the position at 0, so these start at the first byte. Their
    // widths 1, 2, 3 and 2 use up exactly the 8 bytes.
    EXPECT_EQ(r.readU8(), 0x01);
    EXPECT_EQ(r.readU16BE(), 0x0203);
    EXPECT_EQ(r.readU24BE(), 0x040506u);
    EXPECT_EQ(r.readU16LE(), 0x0807);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_TRUE(r.ok());
}

// Every read one byte too far, from a reader that has exactly the bytes before it.
TEST(ByteReader, AReadPastTheEndFailsReadsZeroAndStaysFailed) {
    struct Case {
        const char* name;
        uint64_t (*read)(ByteReader&);
        size_t width;
    };
    const Case cases[] = {
        {"u8", [](ByteReader& r) -> uint64_t { return r.readU8(); }, 1},
        {"u16le", [](ByteReader& r) -> uint64_t { return r.readU16LE(); }, 2},
        {"u16be", [](ByteReader& r) -> uint64_t { return r.readU16BE(); }, 2},
        {"u24be", [](ByteReader& r) -> uint64_t { return r.readU24BE(); }, 3},
        {"u32le", [](ByteReader& r) -> uint64_t { return r.readU32LE(); }, 4},
        {"u32be", [](ByteReader& r) -> uint64_t { return r.readU32BE(); }, 4},
        {"u64le", [](ByteReader& r) -> uint64_t { return r.readU64LE(); }, 8},
        {"both16", [](ByteReader& r) -> uint64_t { return r.readBoth16(); }, 4},
        {"both32", [](ByteReader& r) -> uint64_t { return r.readBoth32(); }, 8},
    };
    // All bits are set so that a read which used even one of the available bytes could not answer
    // 0 by chance.
    const std::vector<uint8_t> ff(16, 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One byte short of the width: u32le gets 3 bytes, and u8 gets an empty reader, which is
        // why the check at offset 0 leaves u8 out.
        ByteReader r(ff.data(), c.width - 1);
        EXPECT_EQ(c.read(r), 0u);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.position(), 0u) << "a failed read must not move";
        // Sticky: bytes that are there read as 0 once the reader has failed.
        if (c.width > 1) {
            EXPECT_EQ(r.u8At(0), 0u);
        }
        EXPECT_THROW(r.require("record"), tavu::CParseError);
    }
}

TEST(ByteReader, OffsetsNearTheTopOfTheAddressSpaceNeverWrap) {
    ByteReader r(kBytes, sizeof kBytes);
    // SIZE_MAX - 1 plus the width 4 wraps round to 2, which a check on the sum would take as
    // inside the 8 bytes.
    EXPECT_EQ(r.u32BEAt(SIZE_MAX - 1), 0u);
    EXPECT_TRUE(r.failed());
    ByteReader s(kBytes, sizeof kBytes);
    EXPECT_TRUE(s.skip(2));
    // From position 2 this sum would wrap to 1, a move backwards. The skip is refused and the
    // position stays.
    EXPECT_FALSE(s.skip(SIZE_MAX));
    EXPECT_EQ(s.position(), 2u);
    ByteReader t(kBytes, sizeof kBytes);
    // SIZE_MAX + 2 wraps to 1. Both the reader handed back and the one asked are failed.
    EXPECT_TRUE(t.subAt(SIZE_MAX, 2).failed());
    EXPECT_TRUE(t.failed());
}

TEST(ByteReader, BothByteOrderFieldsMustAgree) {
    // ECMA-119 7.3.3: a 32-bit value stored little-endian, then big-endian.
    const uint8_t good[] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x34, 0x12, 0x12, 0x34};
    // The first 8 bytes hold 0x10 in both orders, the last 4 hold 0x1234.
    ByteReader r(good, sizeof good);
    EXPECT_EQ(r.readBoth32(), 0x10u);
    EXPECT_EQ(r.readBoth16(), 0x1234);
    EXPECT_TRUE(r.ok());

    // The little-endian half says 0x10 and the big-endian half 0x11, so neither is believed and
    // the answer is 0.
    const uint8_t bad[] = {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x11};
    ByteReader b(bad, sizeof bad);
    EXPECT_EQ(b.readBoth32(), 0u);
    EXPECT_TRUE(b.failed());
}

TEST(ByteReader, SubReadersSeeOnlyTheirBytes) {
    ByteReader r(kBytes, sizeof kBytes);
    r.skip(2);
    // Taking a sub-reader moves the parent past its bytes, from 2 to 5, whether or not they are
    // read later.
    ByteReader part = r.sub(3);
    EXPECT_EQ(r.position(), 5u);
    EXPECT_EQ(part.size(), 3u);
    EXPECT_EQ(part.readU24BE(), 0x030405u);
    EXPECT_EQ(part.readU8(), 0u);
    EXPECT_TRUE(part.failed());
    EXPECT_TRUE(r.ok()) << "a sub-reader's failure is its own";

    // Only 3 bytes are left in the parent. Asking for more than it has fails the parent too,
    // unlike a read too far inside a sub-reader.
    ByteReader tooLong = r.sub(4);
    EXPECT_TRUE(tooLong.failed());
    EXPECT_EQ(tooLong.size(), 0u);
    EXPECT_TRUE(r.failed());
}

TEST(ByteReader, BytesAreCopiedOrZeroFilled) {
    ByteReader r(kBytes, sizeof kBytes);
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(r.readBytes(out, 3));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 9);
    // 5 bytes are left and 6 are asked for, so nothing is copied. The first 6 bytes of out are
    // zeroed, including those the earlier read filled, so a caller that ignores the result sees no
    // stale data.
    EXPECT_FALSE(r.readBytes(out, 6));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[5], 0);
    EXPECT_EQ(out[6], 9) << "only the bytes asked for are cleared";
    EXPECT_EQ(r.position(), 3u);
}

TEST(ByteReader, ANullBufferIsEmpty) {
    // The length of 100 is ignored when there is no buffer; trusting it would lead to a read
    // through null.
    ByteReader r(nullptr, 100);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(r.readU8(), 0u);
    EXPECT_TRUE(r.failed());
    ByteReader e(kBytes, 0);
    EXPECT_TRUE(e.skip(0));
    // Seeking to the end is allowed, and in an empty reader the end is 0.
    EXPECT_TRUE(e.seek(0));
    EXPECT_FALSE(e.seek(1));
}

} // namespace

// Packs read from a buffer: the bit reader under every header, the pack and system headers,
// the sector-structure rules of video CDs and super video CDs, and the codes that tell the
// packet reader what to do next.
#include "MpegStreamWriter.h"

#include "fs/svcdmpeg/CBitReader.h"
#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/PackParsing.h"

#include <gtest/gtest.h>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

struct Parsed {
    CPacketInfo rec;
    PackParseResult out{};
};

// Parses into p, which stays where it is: a stream table points at its record.
Parsed& Parse(Parsed& p, const Bytes& data, std::uint64_t fileOffset = 0,
              CStreamTable* table = nullptr)
{
    ParsePack(&p.rec, &p.out, data.data(), std::int32_t(data.size()), fileOffset, table, ParseAll);
    return p;
}

Parsed Parse(const Bytes& data, std::uint64_t fileOffset = 0)
{
    Parsed p;
    Parse(p, data, fileOffset);
    return p;
}

TEST(BitReader, ReadsFieldsMostSignificantBitFirstAndThrowsPastTheLimit)
{
    const std::uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    const CBitReader r(bytes, 0, 32);
    EXPECT_EQ(r.GetBits(0, 32), 0x12345678u);
    EXPECT_EQ(r.GetBits(4, 8), 0x23u);
    EXPECT_EQ(r.GetBits(7, 1), 0u);
    EXPECT_EQ(r.GetBits(3, 1), 1u);
    EXPECT_EQ(r.GetBits(1000, 0), 0u);
    EXPECT_THROW(r.GetBits(1, 32), CBitReader::EOS);
    EXPECT_THROW(r.GetBits(-1, 4), CBitReader::EOS);
    // The offset moves position 0; the limit still counts from the data start.
    const CBitReader shifted(bytes, 8, 40);
    EXPECT_EQ(shifted.GetBits(0, 32), 0x3456789Au);
    EXPECT_THROW(shifted.GetBits(1, 32), CBitReader::EOS);
}

TEST(PackParse, VideoSectorKeepsTheVideoCDBitsOnlyAtASectorStart)
{
    const Bytes sector = VcdVideoSector(9000, SequenceHeader(352, 288, 8, 3, 2875));
    ASSERT_EQ(sector.size(), 2324u);

    const Parsed atStart = Parse(sector);
    EXPECT_EQ(atStart.out.code, ParseComplete); // 2324 bytes: no next pack needed
    EXPECT_EQ(atStart.out.packetLength, 2324u);
    EXPECT_EQ(atStart.rec.kind, KindVideo);
    EXPECT_EQ(atStart.rec.flags & flags::Vcd, flags::Vcd);
    EXPECT_EQ(atStart.rec.flags & flags::Svcd, 0u);
    EXPECT_EQ(atStart.rec.flags & flags::PackBits, flags::Iso11172Pack);
    EXPECT_DOUBLE_EQ(atStart.rec.time, 0.1);

    const Parsed followed = Parse(Concat({sector, Pack1(10200)}));
    EXPECT_EQ(followed.out.code, ParseComplete);
    EXPECT_EQ(followed.out.packetLength, 2324u);

    const Parsed late = Parse(Concat({Zeros(1), sector, Pack1(10200)}));
    EXPECT_EQ(late.out.code, ParseComplete);
    EXPECT_EQ(late.out.packetOffset, 1u);
    EXPECT_EQ(late.rec.flags & flags::VcdStructure, 0u);
    EXPECT_EQ(late.rec.flags & (flags::VideoCD11 | flags::VideoCD20), 3u);
}

TEST(PackParse, AudioSectorNeedsItsTwentyZeroBytes)
{
    const Bytes sector = VcdAudioSector(9000, MpegAudioFrames(11, 3));
    ASSERT_EQ(sector.size(), 2324u);
    const Parsed filled = Parse(Concat({sector, Pack1(10200)}));
    EXPECT_EQ(filled.out.code, ParseComplete);
    EXPECT_EQ(filled.out.packetLength, 2324u);
    EXPECT_EQ(filled.rec.kind, KindAudio);
    EXPECT_EQ(filled.rec.flags & flags::Vcd, flags::Vcd);

    const Bytes unfilled(sector.begin(), sector.end() - 20);
    const Parsed direct = Parse(Concat({unfilled, Pack1(10200)}));
    EXPECT_EQ(direct.out.code, ParseComplete);
    EXPECT_EQ(direct.out.packetLength, 2304u);
    EXPECT_EQ(direct.rec.flags & flags::VcdAndSvcd, 0u);
}

TEST(PackParse, MuxRatesOfBothPackKinds)
{
    // A sector of one video packet behind the given pack header.
    auto sector = [](const Bytes& pack) {
        return Concat({pack, Packet1(0xE0, Pes1{}, Zeros(2324 - pack.size() - 13))});
    };
    struct Case {
        Bytes pack;
        std::uint32_t kept, cleared;
    };
    const Case cases[] = {
        {Pack1(0, 3528), flags::VcdStructure, 0},
        {Pack1(0, 3529), 0, flags::VcdStructure},
        {Pack2(0, 6972), flags::SvcdStructure, flags::Vcd},
        {Pack2(0, 6973), 0, flags::Vcd | flags::SvcdStructure},
        {Pack2(0, 6972, 3), flags::SvcdStructure, flags::Vcd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pack header of " << c.pack.size() << " bytes");
        const Bytes s = sector(c.pack);
        ASSERT_EQ(s.size(), 2324u);
        const Parsed p = Parse(Concat({s, Pack1(0)}));
        EXPECT_EQ(p.out.code, ParseComplete);
        EXPECT_EQ(p.out.packetLength, 2324u);
        EXPECT_EQ(p.rec.flags & c.kept, c.kept);
        EXPECT_EQ(p.rec.flags & c.cleared, 0u);
    }
}

TEST(PackParse, Iso13818ClockReferenceCountsTwentySevenMegahertz)
{
    const Parsed p = Parse(Concat({Pack2(27000000ull * 3 + 150), Packet1(0xE0, Pes1{}, Zeros(50))}));
    EXPECT_DOUBLE_EQ(p.rec.time, 3.0 + 150.0 / 27e6);
    EXPECT_EQ(p.rec.flags & flags::PackBits, flags::Iso13818Pack);
}

TEST(PackParse, ZeroBlocksForeignBytesAndCutHeaders)
{
    const Parsed zeros = Parse(Zeros(2324));
    EXPECT_EQ(zeros.out.code, ParseComplete);
    EXPECT_EQ(zeros.rec.kind, KindZeroBlock);
    EXPECT_EQ(zeros.rec.flags, flags::Initial);
    EXPECT_EQ(zeros.out.packetLength, 2324u);

    const Parsed shortZeros = Parse(Concat({Bytes(100, 0x55), Zeros(500)}), 4648);
    EXPECT_EQ(shortZeros.out.code, ParseIncomplete);
    EXPECT_EQ(shortZeros.out.packetOffset, 4648u + 100u);

    const Parsed foreign = Parse(Bytes(3000, 0x55));
    EXPECT_EQ(foreign.out.code, ParseNothing);
    EXPECT_EQ(foreign.rec.kind, KindEmpty);
    EXPECT_EQ(foreign.rec.flags, 0u);

    const Bytes pack = Pack1(0);
    const Parsed cutHeader = Parse(Bytes(pack.begin(), pack.begin() + 8));
    EXPECT_EQ(cutHeader.out.code, ParseIncomplete);

    Bytes odd = pack;
    odd[4] = 0xC4; // neither '0010' nor '01'
    const Parsed strange = Parse(odd);
    EXPECT_EQ(strange.out.code, ParseNothing);
    EXPECT_EQ(strange.out.packetLength, 4u);
    EXPECT_EQ(strange.rec.flags, 0u);

    const Bytes video = Packet1(0xE0, Pes1{}, Zeros(200));
    const Parsed cutPacket = Parse(Concat({pack, Bytes(video.begin(), video.begin() + 100)}));
    EXPECT_EQ(cutPacket.out.code, ParseIncomplete);
    EXPECT_EQ(cutPacket.rec.flags & flags::VcdAndSvcd, 0u);
}

TEST(PackParse, SystemHeaderPackOpensItsStream)
{
    CStreamTable table;
    const Bytes sector = VcdVideoSystemSector(0);
    ASSERT_EQ(sector.size(), 2324u);
    Parsed first, second;
    Parse(first, Concat({sector, Pack1(1200)}), 0, &table);
    EXPECT_EQ(first.out.code, ParseComplete);
    EXPECT_EQ(first.rec.kind, KindVideo);
    EXPECT_EQ(first.rec.streamNumber, 0);
    EXPECT_EQ(first.rec.videoParsed, 0);
    EXPECT_EQ(first.rec.flags & flags::Vcd, flags::Vcd);
    ASSERT_TRUE(first.rec.systemHeader);
    EXPECT_EQ(first.rec.systemHeader->entryCount, 1);
    EXPECT_EQ(first.rec.systemHeader->entries[0], 0xE0000000u | 46 * 1024);

    // The same pack later in its stream no longer opens it.
    Parse(second, Concat({sector, Pack1(1200)}), 2324, &table);
    EXPECT_EQ(second.rec.ordinal, 1);
    EXPECT_EQ(second.rec.flags & flags::VcdStructure, 0u);

    const Parsed audio = Parse(Concat({VcdAudioSystemSector(0), Pack1(1200)}));
    EXPECT_EQ(audio.rec.kind, KindAudio);
    EXPECT_EQ(audio.rec.flags & flags::Vcd, flags::Vcd);
}

TEST(PackParse, SystemHeaderFields)
{
    struct Case {
        const char* what;
        SysHeader header;
        std::uint32_t cleared;
        int entries;
    };
    SysHeader vcd;
    vcd.entries = {{0xE0, true, 46}};
    auto with = [&](auto change) {
        SysHeader h = vcd;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"video CD", vcd, flags::SvcdStructure, 1},
        {"rate bound 6972", with([](SysHeader& h) { h.rateBound = 6972; }), flags::VcdStructure, 1},
        {"fixed", with([](SysHeader& h) { h.fixed = true; }), flags::BothStructures, 1},
        {"no CSPS", with([](SysHeader& h) { h.csps = false; }), flags::VcdStructure | flags::SvcdStructure, 1},
        {"no audio lock", with([](SysHeader& h) { h.audioLock = false; }), flags::BothStructures, 1},
        {"video buffer 45", with([](SysHeader& h) { h.entries[0].size = 45; }), flags::VcdStructure | flags::SvcdStructure, 1},
        {"stream E1", with([](SysHeader& h) { h.entries[0].id = 0xE1; }), flags::VcdStructure | flags::SvcdStructure, 1},
        {"stream BD", with([](SysHeader& h) { h.entries[0].id = 0xBD; }), flags::BothStructures, 1},
        {"two entries", with([](SysHeader& h) {
             h.headerLength = 12;
             h.audioBound = 1;
             h.entries.push_back({0xC0, false, 32});
         }), flags::VcdStructure | flags::SvcdStructure, 2},
        {"no entry", with([](SysHeader& h) { h.entries.clear(); }), flags::BothStructures, 0},
        {"length claims a zero entry", with([](SysHeader& h) { h.headerLength = 12; }),
         flags::SvcdStructure | flags::VcdStructure, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes h = SystemHeader(c.header);
        CPacketInfo rec;
        rec.Reset();
        ParseSystemHeader(&rec, h.data(), std::int32_t(h.size()));
        ASSERT_TRUE(rec.systemHeader);
        EXPECT_EQ(rec.systemHeader->entryCount, c.entries);
        EXPECT_EQ(rec.flags & c.cleared, 0u);
        EXPECT_EQ(rec.flags | c.cleared, flags::Initial | c.cleared);
    }
    // A second header in one record drops both structures.
    const Bytes h = SystemHeader(vcd);
    CPacketInfo rec;
    rec.Reset();
    ParseSystemHeader(&rec, h.data(), std::int32_t(h.size()));
    ParseSystemHeader(&rec, h.data(), std::int32_t(h.size()));
    EXPECT_EQ(rec.flags & flags::BothStructures, 0u);
}

TEST(PackParse, RepeatedParseOfOnePackCountsOnce)
{
    CStreamTable table;
    const Bytes sector = VcdAudioSector(0, MpegAudioFrames(11, 3));
    const int audio = CStreamTable::Index(KindAudio, 0);
    CPacketInfo rec;
    PackParseResult out{};
    // First without its last bytes, then whole: the reader's way of parsing a pack again.
    ParsePack(&rec, &out, sector.data(), 2314, 0, &table, ParseAll);
    EXPECT_EQ(out.code, ParseToEnd);
    const CStreamState once = table.current[audio];
    const Bytes whole = Concat({sector, Pack1(1200)});
    ParsePack(&rec, &out, whole.data(), std::int32_t(whole.size()), 0, &table, ParseAll);
    const CStreamState& twice = table.current[audio];
    EXPECT_EQ(out.code, ParseComplete);
    EXPECT_EQ(rec.flags & flags::Vcd, flags::Vcd);
    EXPECT_EQ(twice.packetCount, 1);
    EXPECT_EQ(twice.last, &rec);
    EXPECT_EQ(twice.previous, nullptr);
    EXPECT_EQ(once.mpegRun, 3);
    EXPECT_EQ(twice.mpegRun, 3); // not 6: the first parse was undone
    EXPECT_EQ(rec.ordinal, 0);

    CPacketInfo next;
    ParsePack(&next, &out, whole.data(), std::int32_t(whole.size()), 2324, &table, ParseAll);
    EXPECT_EQ(next.ordinal, 1);
    EXPECT_EQ(table.current[audio].packetCount, 2);
    EXPECT_EQ(table.current[audio].previous, &rec);
}

TEST(PackParse, PackCutInsideItsPacketLeavesNoStreamBehind)
{
    CStreamTable table;
    const Bytes sector = VcdVideoSector(0, {});
    CPacketInfo rec;
    PackParseResult out{};
    ParsePack(&rec, &out, sector.data(), 1000, 0, &table, ParseAll);
    EXPECT_EQ(out.code, ParseIncomplete);
    ParsePack(&rec, &out, sector.data(), std::int32_t(sector.size()), 0, &table, ParseAll);
    EXPECT_EQ(out.code, ParseComplete);
    EXPECT_EQ(rec.kind, KindVideo);
    EXPECT_EQ(table.current[CStreamTable::Index(KindEmpty, 0)].packetCount, 0);
    EXPECT_EQ(table.current[CStreamTable::Index(KindVideo, 0)].packetCount, 1);
}

} // namespace

namespace {

Bytes PrivateStream2(int length)
{
    Bytes b = {0, 0, 1, 0xBF, std::uint8_t(length >> 8), std::uint8_t(length)};
    b.resize(b.size() + std::size_t(length), 0x11);
    return b;
}

TEST(PackParse, PrivateStreamsAndForeignPackets)
{
    // Private stream 1 in an ISO 11172 pack is a stream of its own, on no video CD.
    const Parsed private1 = Parse(Concat({Pack1(0), Packet1(0xBD, Pes1{}, Zeros(100))}));
    EXPECT_EQ(private1.rec.kind, KindPrivate1);
    EXPECT_EQ(private1.rec.flags & flags::Vcd, 0u);

    // A DVD navigation pack: a system header and two private-stream-2 packets.
    SysHeader h;
    h.rateBound = 25200;
    h.audioBound = 1;
    h.entries = {{0xE0, true, 232}, {0xC0, false, 32}};
    const Parsed navigation =
        Parse(Concat({Pack2(0, 25200), SystemHeader(h), PrivateStream2(980), PrivateStream2(1018)}));
    ASSERT_TRUE(navigation.rec.systemHeader);
    EXPECT_EQ(navigation.rec.systemHeader->navigationPack, 1);
    EXPECT_EQ(navigation.rec.flags & flags::DvdVideo, flags::DvdVideo);

    // Any other packet after the pack header rules out both disc kinds' structure.
    const Parsed foreign = Parse(Concat({Pack1(0), Bytes{0, 0, 1, 0xF0, 0, 4, 1, 2, 3, 4},
                                         Packet1(0xE0, Pes1{}, Zeros(100))}));
    EXPECT_EQ(foreign.rec.kind, KindVideo);
    EXPECT_EQ(foreign.rec.flags & flags::VcdAndSvcd, 0u);
}

} // namespace

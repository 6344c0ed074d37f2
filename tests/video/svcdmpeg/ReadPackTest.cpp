// Packs read straight from a stream, as the quick scan reads them: no sector checks, start
// codes searched only up to a limit.
#include "MpegStreamWriter.h"

#include "fs/svcdmpeg/CStreamTable.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/PackParsing.h"
#include "fs/svcdmpeg/StartCodes.h"

#include "orbx/Ref.h"
#include "stream/CBufferReadStream.h"

#include <gtest/gtest.h>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

// The bytes must outlive the stream.
orbx::Ref<orbx::IReadStream> Over(const Bytes& bytes)
{
    return orbx::Ref<orbx::IReadStream>::adopt(
        new orbx::CBufferReadStream(nullptr, bytes.data(), std::uint32_t(bytes.size()), nullptr));
}

TEST(ReadPack, ReadsPacksOneAfterTheOtherWithTheirStreams)
{
    // A system-header pack out of place and without its fill: no sector rules here.
    const Bytes bytes = Concat({Zeros(7), VcdAudioSystemSector(1200),
                                VcdVideoSector(2400, Concat({SequenceHeader(352, 288, 8, 3, 2875),
                                                             GopHeader(0, 0, 4, 0), PictureHeader(0, 1)})),
                                Pack2(27000000), Packet2(0xBD, Concat({Bytes{0x80, 1, 0, 4}, AC3Frame(0, 8, 128)}))});
    auto stream = Over(bytes);
    CStreamTable table;
    std::vector<std::uint8_t> buffer;
    CPacketInfo recs[4];
    for (CPacketInfo& rec : recs)
        ReadPack(&rec, stream.get(), bytes.size(), buffer, &table);

    EXPECT_EQ(recs[0].kind, KindAudio);
    EXPECT_DOUBLE_EQ(recs[0].time, 1200.0 / 90000);
    // The system header still judges its own fields.
    EXPECT_EQ(recs[0].flags, (flags::Initial | flags::Iso11172Pack) & ~flags::SvcdStructure);
    ASSERT_TRUE(recs[0].systemHeader);

    EXPECT_EQ(recs[1].kind, KindVideo);
    EXPECT_EQ(recs[1].stream.video.width, 352u);
    EXPECT_EQ(recs[1].stream.video.randomAccess, 1);
    EXPECT_DOUBLE_EQ(recs[1].stream.video.pictureTime, 4.0);

    EXPECT_EQ(recs[2].kind, KindAudio);
    EXPECT_EQ(recs[2].audioType, AudioAC3);
    EXPECT_EQ(recs[2].flags & flags::PackBits, flags::Iso13818Pack);
    EXPECT_DOUBLE_EQ(recs[2].time, 1.0);

    // Nothing more: a record that found no pack.
    EXPECT_EQ(recs[3].kind, KindNone);
    EXPECT_EQ(recs[3].flags, 0u);
    EXPECT_EQ(table.current[CStreamTable::Index(KindAudio, 0)].packetCount, 2);
}

TEST(ReadPack, SearchesStartCodesOnlyBeforeTheLimit)
{
    const Bytes bytes = Concat({Zeros(3000), VcdVideoSector(0, {})});
    auto stream = Over(bytes);
    std::vector<std::uint8_t> buffer;
    CPacketInfo rec;
    ReadPack(&rec, stream.get(), 2000, buffer, nullptr);
    EXPECT_EQ(rec.kind, KindNone);
    EXPECT_EQ(stream->GetPosition(), 2000u);
    ReadPack(&rec, stream.get(), bytes.size(), buffer, nullptr);
    EXPECT_EQ(rec.kind, KindVideo);
}

TEST(StartCodes, InBuffersAndPacketsInStreams)
{
    const Bytes data = {0x00, 0x00, 0x00, 0x01, 0xB3, 0x00, 0x01, 0x00, 0x00, 0x01};
    std::int32_t pos = 0;
    EXPECT_EQ(FindStartCode(data.data(), std::int32_t(data.size()), &pos), 0x1B3);
    EXPECT_EQ(pos, 5);
    // 00 00 01 at the very end has no code byte.
    EXPECT_EQ(FindStartCode(data.data(), std::int32_t(data.size()), &pos), -1);
    EXPECT_EQ(pos, 5);

    const Bytes packet = Padding(10);
    const Bytes bytes = Concat({Bytes(packet.begin() + 4, packet.end()), Bytes{0x00, 0x08, 1, 2}});
    auto stream = Over(bytes);
    std::vector<std::uint8_t> buffer;
    std::int32_t length = 0;
    EXPECT_TRUE(ReadPESPacket(0xBE, stream.get(), buffer, &length));
    EXPECT_EQ(length, 16);
    EXPECT_EQ(buffer, packet);
    // A body longer than what is left fails, with the length already known.
    EXPECT_FALSE(SkipPESPacket(stream.get(), &length));
    EXPECT_EQ(length, 14);
}

} // namespace

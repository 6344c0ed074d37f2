// The headers inside the PES packets: video sequence, extension, GOP and picture headers,
// MPEG audio frame headers, AC-3 sync frames and LPCM audio headers.
#include "MpegStreamWriter.h"

#include "fs/svcdmpeg/CBitReader.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"
#include "fs/svcdmpeg/ElementaryStreamHeaders.h"
#include "fs/svcdmpeg/PackParsing.h"

#include <gtest/gtest.h>

using namespace svcdmpeg;
using namespace mpegtest;

namespace {

// A record as the pack reader hands it to a parser: reset, in a pack of the given kind.
CPacketInfo InPack(std::uint32_t packBit)
{
    CPacketInfo rec;
    rec.Reset();
    rec.flags |= packBit;
    return rec;
}

void ParseVideo(CPacketInfo& rec, const Bytes& packet, CStreamState& state)
{
    rec.kind = KindVideo;
    rec.videoParsed = 1;
    ParseVideoHeaders(&rec, packet.data(), std::int32_t(packet.size()), &state);
}

TEST(VideoHeaders, GopAndIPictureTimesMakeARandomAccessPoint)
{
    const Bytes packet = Packet1(0xE0, Pes1{}, Concat({SequenceHeader(720, 576, 2, 3, 15000),
                                                       SequenceExtension(),
                                                       GopHeader(0, 0, 1, 12),
                                                       PictureHeader(2, 1), Zeros(64)}));
    for (std::uint32_t pack : {flags::Iso11172Pack, flags::Iso13818Pack}) {
        CPacketInfo rec = InPack(pack);
        CStreamState state;
        ParseVideo(rec, packet, state);
        const CVideoFields& v = rec.stream.video;
        EXPECT_EQ(v.width, 720u);
        EXPECT_EQ(v.height, 576u);
        EXPECT_DOUBLE_EQ(v.frameRate, 25.0);
        EXPECT_DOUBLE_EQ(v.aspect, 0.75);
        EXPECT_DOUBLE_EQ(v.bitRate, 6000.0);
        EXPECT_DOUBLE_EQ(v.gopTime, 1.48);
        EXPECT_DOUBLE_EQ(v.pictureTime, 1.56);
        EXPECT_EQ(v.randomAccess, 1);
    }
}

TEST(VideoHeaders, PictureWithoutSequenceHeaderOrOfAnotherTypeIsNoRandomAccess)
{
    CStreamState state;
    CPacketInfo noSequence = InPack(flags::Iso11172Pack);
    ParseVideo(noSequence,
               Packet1(0xE0, Pes1{}, Concat({GopHeader(0, 1, 0, 0), PictureHeader(0, 1)})), state);
    EXPECT_EQ(noSequence.stream.video.randomAccess, 0);
    EXPECT_DOUBLE_EQ(noSequence.stream.video.gopTime, 60.0);

    CPacketInfo pPicture = InPack(flags::Iso11172Pack);
    ParseVideo(pPicture,
               Packet1(0xE0, Pes1{}, Concat({SequenceHeader(352, 288, 8, 3, 2875),
                                             GopHeader(0, 0, 2, 0), PictureHeader(0, 2)})),
               state);
    EXPECT_EQ(pPicture.stream.video.randomAccess, 0);
    EXPECT_EQ(pPicture.stream.video.width, 352u);
}

TEST(VideoHeaders, DropFrameGopRoundsTheFrameRate)
{
    CStreamState state;
    CPacketInfo rec = InPack(flags::Iso11172Pack);
    ParseVideo(rec,
               Packet1(0xE0, Pes1{}, Concat({SequenceHeader(352, 240, 12, 4, 2875),
                                             GopHeader(0, 0, 0, 15, true), PictureHeader(3, 1)})),
               state);
    EXPECT_DOUBLE_EQ(rec.stream.video.gopTime, 0.5);
    EXPECT_DOUBLE_EQ(rec.stream.video.pictureTime, 0.5 + 3 / (30000.0 / 1001));
}

TEST(VideoHeaders, BitRateByHeaderKindAndPack)
{
    const Bytes mpeg1 = Packet1(0xE0, Pes1{}, SequenceHeader(352, 288, 8, 3, 0x3FFFF));
    const Bytes mpeg2 = Packet1(0xE0, Pes1{}, Concat({SequenceHeader(352, 288, 3, 3, 0x3FFFF),
                                                      SequenceExtension(0, 0, 0)}));
    const Bytes large = Packet1(0xE0, Pes1{}, Concat({SequenceHeader(0, 0, 3, 3, 100),
                                                      SequenceExtension(1, 1, 1)}));
    CStreamState state;
    CPacketInfo a = InPack(flags::Iso11172Pack);
    ParseVideo(a, mpeg1, state);
    EXPECT_DOUBLE_EQ(a.stream.video.bitRate, 104857.2);
    EXPECT_DOUBLE_EQ(a.stream.video.aspect, 0.9157);

    CPacketInfo b = InPack(flags::Iso13818Pack);
    ParseVideo(b, mpeg2, state);
    EXPECT_DOUBLE_EQ(b.stream.video.bitRate, -1.0);
    EXPECT_DOUBLE_EQ(b.stream.video.aspect, 0.5625);

    CPacketInfo c = InPack(flags::Iso13818Pack);
    ParseVideo(c, large, state);
    EXPECT_EQ(c.stream.video.width, 4096u);
    EXPECT_EQ(c.stream.video.height, 4096u);
    EXPECT_DOUBLE_EQ(c.stream.video.bitRate, double((1u << 18) + 100) * 400.0 / 1000.0);

    // Without its extension a header counts only in an ISO 11172 pack: the values of the
    // stream's previous packet stay.
    CStreamState withPrevious;
    withPrevious.previous = &b;
    CPacketInfo d = InPack(flags::Iso13818Pack);
    ParseVideo(d, Packet1(0xE0, Pes1{}, SequenceHeader(720, 480, 8, 1, 1000)), withPrevious);
    EXPECT_EQ(d.stream.video.width, 352u);
    EXPECT_EQ(d.stream.video.height, 288u);
    EXPECT_DOUBLE_EQ(d.stream.video.frameRate, 25.0);
}

TEST(VideoHeaders, PacketHeaderRulesOfVideoCDs)
{
    struct Case {
        std::uint8_t id;
        Pes1 pes;
        std::uint32_t cleared;
    };
    Pes1 scale0;
    scale0.stdScale = false;
    Pes1 size45;
    size45.stdSize = 45;
    Pes1 noStd;
    noStd.std = false;
    const Case cases[] = {
        {0xE0, Pes1{}, 0},
        {0xE0, noStd, 0},
        {0xE0, scale0, flags::VcdStructure},
        {0xE0, size45, flags::VcdStructure},
        {0xE1, Pes1{}, flags::Vcd},
    };
    for (const Case& c : cases) {
        CStreamState state;
        CPacketInfo rec = InPack(flags::Iso11172Pack);
        ParseVideo(rec, Packet1(c.id, c.pes, SequenceHeader(352, 288, 8, 3, 2875)), state);
        EXPECT_EQ(rec.flags, (flags::Initial | flags::Iso11172Pack) & ~c.cleared);
    }
}

// Layer II, 44.1 kHz frames sliced into packets of the given payload sizes.
std::vector<CPacketInfo> AudioPackets(const Bytes& frames, std::initializer_list<int> sizes,
                                      CStreamState& state, Pes1 pes = [] {
                                          Pes1 p;
                                          p.stdScale = false;
                                          p.stdSize = 32;
                                          return p;
                                      }())
{
    std::vector<CPacketInfo> recs(sizes.size());
    std::size_t at = 0, k = 0;
    for (int size : sizes) {
        CPacketInfo& rec = recs[k++];
        rec.Reset();
        rec.kind = KindAudio;
        rec.audioType = AudioMPEG;
        const Bytes packet = Packet1(0xC0, pes, Bytes(frames.begin() + std::ptrdiff_t(at),
                                                      frames.begin() + std::ptrdiff_t(at + std::size_t(size))));
        at += std::size_t(size);
        ParseMPEGAudioHeaders(&rec, packet.data(), std::int32_t(packet.size()), &state);
        state.previous = &rec;
    }
    return recs;
}

TEST(MPEGAudioHeaders, ThreeHeadersInARowEstablishTheFormatAcrossPackets)
{
    EXPECT_EQ(MpegAudioFrameLength(11, false), 731);
    EXPECT_EQ(MpegAudioFrameLength(11, true), 732);
    const Bytes frames = MpegAudioFrames(11, 12);
    CStreamState state;
    // Headers at 0 and 731 in the first packet; the third (at 1462 or 1463) is split
    // between the first packet and the second.
    const auto recs = AudioPackets(frames, {1464, 1000, 2279}, state);
    EXPECT_EQ(recs[0].stream.mpeg.established, 0);
    EXPECT_EQ(recs[0].stream.mpeg.layer, 2u);
    EXPECT_DOUBLE_EQ(recs[0].stream.mpeg.sampleRate, 44.1);
    EXPECT_DOUBLE_EQ(recs[0].stream.mpeg.bitRate, 224.0);
    EXPECT_EQ(recs[1].stream.mpeg.established, 1);
    EXPECT_EQ(recs[2].stream.mpeg.established, 1);
    EXPECT_EQ(recs[2].stream.mpeg.anomalies, 0u);
}

TEST(MPEGAudioHeaders, AnotherBitRateIsAnAnomalyOnceTheFormatIsKnown)
{
    Bytes frames = MpegAudioFrames(11, 4);
    Append(frames, MpegAudioFrames(10, 3)); // 192 kbit/s
    CStreamState state;
    const auto recs = AudioPackets(frames, {2279, 2279}, state);
    EXPECT_EQ(recs[0].stream.mpeg.established, 1);
    EXPECT_EQ(recs[1].stream.mpeg.anomalies, 3u);
    EXPECT_DOUBLE_EQ(recs[1].stream.mpeg.bitRate, 224.0);
    EXPECT_EQ(state.mpegRun, 0);
}

TEST(MPEGAudioHeaders, PacketHeaderRulesOfVideoCDs)
{
    Pes1 withDts;
    withDts.stdScale = false;
    withDts.stdSize = 32;
    withDts.dts = true;
    Pes1 scale1;
    scale1.stdSize = 32;
    Pes1 size31;
    size31.stdScale = false;
    size31.stdSize = 31;
    Pes1 size32 = size31;
    size32.stdSize = 32; // what the system header of a real video CD lists
    const Bytes frames = MpegAudioFrames(11, 4);
    struct Case {
        Pes1 pes;
        int payload;
        std::uint32_t cleared;
    };
    const Case cases[] = {
        {size32, 2279, 0},
        {size31, 2279, 0},
        {scale1, 2279, flags::VcdStructure},
        {withDts, 2274, flags::VcdStructure},
        {size31, 2000, flags::VcdStructure}, // PES length other than 2286
    };
    for (const Case& c : cases) {
        CStreamState state;
        const auto recs = AudioPackets(frames, {c.payload}, state, c.pes);
        EXPECT_EQ(recs[0].flags, flags::Initial & ~c.cleared);
    }
}

Bytes PrivateStream1Pack(std::uint8_t sub, const Bytes& body)
{
    return Concat({Pack2(0), Packet2(0xBD, Concat({Bytes{sub, 1, 0, 4}, body}))});
}

TEST(AC3Headers, FrameWithAnotherSampleRateCountsOneAnomaly)
{
    // 128 words at 48 kHz; then a frame at 44.1 kHz.
    const Bytes body = Concat({AC3Frame(0, 8, 128), AC3Frame(1, 8, 139)});
    CStreamState state;
    CPacketInfo rec;
    rec.Reset();
    const Bytes pack = PrivateStream1Pack(0x80, body);
    const Bytes packet(pack.begin() + 14, pack.end());
    rec.kind = KindAudio;
    rec.audioType = AudioAC3;
    ParseAC3Headers(&rec, packet.data(), std::int32_t(packet.size()), &state);
    EXPECT_EQ(rec.stream.ac3.anomalies, 1u);
    EXPECT_EQ(rec.stream.ac3.established, 0);
    EXPECT_EQ(state.ac3Run, 0);
    EXPECT_EQ(rec.stream.ac3.channels, 2u);

    const Bytes good = Concat({AC3Frame(0, 8, 128), AC3Frame(0, 8, 128)});
    CStreamState fresh;
    const Bytes p2 = PrivateStream1Pack(0x80, good);
    const Bytes packet2(p2.begin() + 14, p2.end());
    ParseAC3Headers(&rec, packet2.data(), std::int32_t(packet2.size()), &fresh);
    EXPECT_EQ(rec.stream.ac3.anomalies, 0u);
    EXPECT_EQ(rec.stream.ac3.established, 1);
    EXPECT_DOUBLE_EQ(rec.stream.ac3.sampleRate, 48.0);
}

TEST(PrivateStream1, SubStreamsOfAnIso13818Pack)
{
    // AC-3 sub-stream 0x81 and LPCM sub-stream 0xA2, through the pack reader.
    CPacketInfo rec;
    PackParseResult out{};
    const Bytes ac3 = PrivateStream1Pack(0x81, AC3Frame(2, 0, 96));
    ParsePack(&rec, &out, ac3.data(), std::int32_t(ac3.size()), 0, nullptr, ParseAll);
    EXPECT_EQ(rec.kind, KindAudio);
    EXPECT_EQ(rec.streamNumber, 1);
    EXPECT_EQ(rec.audioType, AudioAC3);
    EXPECT_DOUBLE_EQ(rec.stream.ac3.sampleRate, 32.0);

    // 48 kHz (code 0), 2 channels, dynamic-range flag set.
    const Bytes lpcm = PrivateStream1Pack(0xA2, Concat({Bytes{0x00, 0x01, 0x80}, Zeros(100)}));
    ParsePack(&rec, &out, lpcm.data(), std::int32_t(lpcm.size()), 0, nullptr, ParseAll);
    EXPECT_EQ(rec.streamNumber, 2);
    EXPECT_EQ(rec.audioType, AudioLPCM);
    EXPECT_DOUBLE_EQ(rec.stream.lpcm.sampleRate, 48.0);
    EXPECT_EQ(rec.stream.lpcm.channels, 2u);
    EXPECT_EQ(rec.stream.lpcm.dynamicRangeFlag, 1);

    // Shorter than its PES header + 4 bytes: the pack is incomplete.
    const Bytes shortLpcm = Concat({Pack2(0), Packet2(0xBD, Bytes{0xA0, 1})});
    ParsePack(&rec, &out, shortLpcm.data(), std::int32_t(shortLpcm.size()), 0, nullptr, ParseAll);
    EXPECT_EQ(out.code, ParseIncomplete);
}

TEST(LPCMHeader, ThreeConsistentPacketsEstablishTheFormat)
{
    CStreamState state;
    std::vector<CPacketInfo> recs(4);
    const std::uint8_t codes[4] = {0x01, 0x01, 0x01, 0x11}; // the last at 96 kHz
    for (int i = 0; i < 4; ++i) {
        const Bytes pack = PrivateStream1Pack(0xA0, Concat({Bytes{0x00, codes[i], 0x00}, Zeros(20)}));
        const Bytes packet(pack.begin() + 14, pack.end());
        CPacketInfo& rec = recs[std::size_t(i)];
        rec.Reset();
        rec.kind = KindAudio;
        rec.audioType = AudioLPCM;
        ParseLPCMHeader(&rec, packet.data(), std::int32_t(packet.size()), &state);
        state.previous = &rec;
    }
    EXPECT_EQ(recs[1].stream.lpcm.established, 0);
    EXPECT_EQ(recs[2].stream.lpcm.established, 1);
    EXPECT_EQ(recs[3].stream.lpcm.anomalies, 1u);
    EXPECT_DOUBLE_EQ(recs[3].stream.lpcm.sampleRate, 48.0); // established: kept
    EXPECT_EQ(state.lpcmRun, 0);
}

} // namespace

// The blocks of a video-CD session, read back whole: the first pregap, the volume's sectors,
// the form-1 filler up to sector 300, and per MPEG track its pregap, fills and one pack per
// sector with the sub-header of its kind; every block 2352 bytes with a zero head.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/VideoCDSessionData.h"

#include "orbx/IManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace orbx;
using namespace mpegtest;

namespace {

constexpr std::size_t kBlock = 2352, kHead = 16, kSector = 2336, kForm2 = 2324;

Bytes Source(int packs)
{
    VcdTrack track;
    track.packs = packs;
    return Concat({Zeros(2 * kForm2), track.Build(), Zeros(3 * kForm2)});
}

Ref<IReadStream> Memory(const Bytes& b)
{
    return Ref<IReadStream>::adopt(TestManager()->CreateBufferReadStream(b.data(), std::uint32_t(b.size()), nullptr));
}

struct SubHeader {
    std::uint8_t file, channel, submode, coding;
    bool operator==(const SubHeader&) const = default;
};

SubHeader SubHeaderAt(const Bytes& image, std::int64_t lba)
{
    const std::uint8_t* s = &image[std::size_t(lba + 150) * kBlock + kHead];
    EXPECT_TRUE(std::equal(s, s + 4, s + 4)) << "the sub-header is written twice at " << lba;
    return {s[0], s[1], s[2], s[3]};
}

std::ostream& operator<<(std::ostream& o, const SubHeader& h)
{
    return o << int(h.file) << "," << int(h.channel) << "," << int(h.submode) << "," << int(h.coding);
}

} // namespace

TEST(VideoCDSessionData, BlocksHoldTheVolumeFillerPregapsFillsAndOnePackPerSector)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    const Bytes sourceBytes[2] = {Source(10), Source(14)};
    std::vector<std::unique_ptr<svcdmpeg::CMPEGAnalyzer>> analyses;
    std::vector<VideoCDSource> counted;
    for (int k = 0; k < 2; ++k) {
        auto uri = sources.Add("s" + std::to_string(k), sourceBytes[k]);
        analyses.push_back(std::make_unique<svcdmpeg::CMPEGAnalyzer>(TestManager()));
        ASSERT_TRUE(analyses.back()->Analyze(uri.get(), nullptr));
        counted.push_back(CountEmptyPackets(analyses.back()->records(), std::uint32_t(analyses.back()->recordCount())));
        ASSERT_EQ(counted.back().packets * kForm2, sourceBytes[k].size());
    }
    Bytes volumeBytes(20 * kSector);
    for (std::size_t i = 0; i < volumeBytes.size(); ++i)
        volumeBytes[i] = std::uint8_t(i * 7 + 3);

    for (std::int32_t kind : {VideoCD20, SuperVideoCD}) {
        const bool svcd = kind == SuperVideoCD;
        const VideoCDLayout layout(kind, counted);
        Ref<IReadStream> volume = Memory(volumeBytes);
        Ref<IReadStream> s0 = Memory(sourceBytes[0]), s1 = Memory(sourceBytes[1]);
        Ref<IBlockReadStream> session =
            CreateVideoCDSessionStream(TestManager(), layout, volume.get(), {s0.get(), s1.get()}, nullptr);
        ASSERT_TRUE(session);
        ASSERT_EQ(session->GetBlockSize(), kBlock);
        const auto& last = layout.tracks().back();
        const std::uint64_t blocks = 150 + last.start + last.length;
        ASSERT_EQ(session->GetBlockCount(), blocks) << kind;
        Bytes image(blocks * kBlock);
        ASSERT_EQ(session->Read(image.data(), blocks), blocks * kBlock) << "bytes read";
        EXPECT_FALSE(session->HasFailed());

        for (std::uint64_t b = 0; b < blocks; ++b)
            ASSERT_EQ(Bytes(image.begin() + std::ptrdiff_t(b * kBlock), image.begin() + std::ptrdiff_t(b * kBlock + kHead)),
                      Bytes(kHead, 0)) << "block " << b;
        for (std::int64_t lba = -150; lba < 0; ++lba)
            ASSERT_EQ(SubHeaderAt(image, lba), (SubHeader{0, 0, 0, 0})) << lba;
        for (std::size_t s = 0; s < 20; ++s)
            ASSERT_TRUE(std::equal(volumeBytes.begin() + std::ptrdiff_t(s * kSector),
                                   volumeBytes.begin() + std::ptrdiff_t((s + 1) * kSector),
                                   image.begin() + std::ptrdiff_t((150 + s) * kBlock + kHead))) << s;
        for (std::int64_t lba = 20; lba < 300; ++lba)
            ASSERT_EQ(SubHeaderAt(image, lba), (SubHeader{0, 0, 0, 0})) << "filler " << lba;

        for (std::size_t k = 0; k < 2; ++k) {
            const VideoCDTrackPlan& t = layout.tracks()[k];
            const std::uint8_t f = svcd ? 1 : std::uint8_t(k + 1);
            for (std::int64_t lba = t.start - 150; lba < t.start; ++lba)
                ASSERT_EQ(SubHeaderAt(image, lba), (SubHeader{0, 0, 0x20, 0})) << "pregap " << lba;
            for (std::uint32_t i = 0; i < t.frontFill; ++i)
                ASSERT_EQ(SubHeaderAt(image, t.start + i), (SubHeader{std::uint8_t(k + 1), 0, 0x60, 0})) << i;
            const auto& recs = analyses[k]->records();
            for (std::uint32_t p = 0; p < t.source.packets; ++p) {
                const std::int64_t lba = t.start + t.frontFill + p;
                SubHeader want{f, 0, 0x60, std::uint8_t(svcd ? 0x80 : 0)};
                if (recs[p].kind == svcdmpeg::KindVideo)
                    want = {f, 1, 0x62, std::uint8_t(svcd ? 0x80 : 0x0F)};
                else if (recs[p].kind == svcdmpeg::KindAudio)
                    want = svcd ? SubHeader{f, 1, 0x62, 0x80} : SubHeader{f, 1, 0x64, 0x7F};
                if (p + 1 == t.source.packets)
                    want.submode |= 0x01;
                ASSERT_EQ(SubHeaderAt(image, lba), want) << kind << " track " << k << " packet " << p;
                const auto at = image.begin() + std::ptrdiff_t(std::size_t(lba + 150) * kBlock + kHead + 8);
                ASSERT_TRUE(std::equal(at, at + kForm2, sourceBytes[k].begin() + std::ptrdiff_t(p * kForm2)))
                    << "packet " << p;
            }
            for (std::uint32_t i = 0; i < t.rearFill; ++i)
                ASSERT_EQ(SubHeaderAt(image, t.start + t.frontFill + t.source.packets + i),
                          (SubHeader{std::uint8_t(k + 1), 0, 0x60, 0})) << i;
        }
    }
}

TEST(VideoCDSessionData, AVolumeLargerThanTheDataTrackFailsInsteadOfWrapping)
{
    ASSERT_TRUE(TestManager());
    const Bytes volumeBytes(301 * kSector);
    const Bytes source = Source(10);
    Ref<IReadStream> volume = Memory(volumeBytes), s = Memory(source);
    const VideoCDLayout layout(VideoCD20, {VideoCDSource{15, 2, 3}});
    EXPECT_THROW(CreateVideoCDSessionStream(TestManager(), layout, volume.get(), {s.get()}, nullptr),
                 std::length_error);
}

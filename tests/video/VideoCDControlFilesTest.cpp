// The control files of video CDs and super video CDs, byte by byte against their layouts:
// INFO, ENTRIES, the play lists and their offset table, TRACKS.SVD, and the scan points of
// SEARCH.DAT and SCANDATA.DAT with the filling of their gaps.
#include "video/CVideoCDControlFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbx;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes At(const Bytes& b, std::size_t from, std::size_t n)
{
    return Bytes(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
}

unsigned BE16(const Bytes& b, std::size_t at) { return unsigned(b[at]) << 8 | b[at + 1]; }

// Tracks 2 and 3 of two sources of 1000 and 2000 packets on a video CD 2.0.
CVideoCDControlFiles::Tracks TwoVcdTracks()
{
    CVideoCDControlFiles::Tracks t(2);
    t[0].start = 450;
    t[0].frontFill = 28;
    t[1].start = 1670;
    t[1].frontFill = 28;
    t[0].pal = true;
    return t;
}

svcdmpeg::CPacketInfo Packet(double time, bool randomAccess, std::int32_t kind = svcdmpeg::KindVideo)
{
    svcdmpeg::CPacketInfo p;
    p.kind = kind;
    p.videoParsed = kind == svcdmpeg::KindVideo;
    p.stream.video.randomAccess = randomAccess;
    p.time = time;
    return p;
}

Bytes Msf(std::uint32_t lba)
{
    Bytes b(3);
    CVideoCDControlFiles::WriteLbaMsf(lba, b.data());
    return b;
}

} // namespace

TEST(VideoCDControlFiles, TwoTracksOfAVideoCD20GiveEntriesPlayListsTheirTableAndInfo)
{
    CVideoCDControlFiles files;
    const auto tracks = TwoVcdTracks();
    files.WritePlaybackControl(tracks);
    files.WriteInfo(VideoCD20, "", tracks);
    files.WriteEntries(VideoCD20, tracks);

    const Bytes& e = files.entries();
    ASSERT_EQ(e.size(), 2048u);
    EXPECT_EQ(std::string(e.begin(), e.begin() + 8), "ENTRYVCD");
    EXPECT_EQ(At(e, 8, 4), (Bytes{2, 0, 0, 2}));
    EXPECT_EQ(At(e, 12, 8), (Bytes{0x02, 0x00, 0x08, 0x00, 0x03, 0x00, 0x24, 0x20}));

    const Bytes psd = files.psd();
    ASSERT_EQ(psd.size(), 40u);
    const Bytes list1 = {0x10, 1, 0, 1, 0xFF, 0xFF, 0, 2, 0, 4, 0, 0, 0, 0, 0, 2};
    const Bytes list2 = {0x10, 1, 0, 2, 0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 3};
    EXPECT_EQ(At(psd, 0, 16), list1);
    EXPECT_EQ(At(psd, 16, 16), list2);
    EXPECT_EQ(At(psd, 32, 8), (Bytes{0x1F, 0, 0, 0, 0, 0, 0, 0}));

    const Bytes& lot = files.lot();
    ASSERT_EQ(lot.size(), 65536u);
    EXPECT_EQ(BE16(lot, 0), 0u);
    EXPECT_EQ(BE16(lot, 2), 0u);
    EXPECT_EQ(BE16(lot, 4), 2u);
    for (std::size_t id = 3; id < 32768; ++id)
        ASSERT_EQ(BE16(lot, 2 * id), 0xFFFFu) << id;

    const Bytes& info = files.info();
    ASSERT_EQ(info.size(), 2048u);
    EXPECT_EQ(std::string(info.begin(), info.begin() + 8), "VIDEO_CD");
    EXPECT_EQ(At(info, 8, 2), (Bytes{2, 0}));
    EXPECT_EQ(std::string(info.begin() + 10, info.begin() + 26), std::string(16, ' '));
    EXPECT_EQ(At(info, 26, 4), (Bytes{0, 1, 0, 1}));
    EXPECT_EQ(info[30], 0x01) << "track 0 is PAL, track 1 is not";
    EXPECT_EQ(At(info, 44, 10), (Bytes{0, 0, 0, 40, 0x00, 0x02, 0x00, 8, 0, 2}));
}

TEST(VideoCDControlFiles, TheKindSetsTagsVersionsAndWhatInfoCarries)
{
    struct Case {
        std::int32_t kind;
        const char* infoTag;
        Bytes versionProfile;
        bool playback;
    };
    const Case cases[] = {
        {VideoCD11, "VIDEO_CD", {1, 1}, false},
        {VideoCD20, "VIDEO_CD", {2, 0}, true},
        {SuperVideoCD, "SUPERVCD", {1, 0}, true},
    };
    for (const Case& c : cases) {
        CVideoCDControlFiles files;
        const auto tracks = TwoVcdTracks();
        files.WritePlaybackControl(tracks);
        files.WriteInfo(c.kind, "", tracks);
        files.WriteEntries(c.kind, tracks);
        const Bytes& info = files.info();
        EXPECT_EQ(std::string(info.begin(), info.begin() + 8), c.infoTag) << c.kind;
        EXPECT_EQ(At(info, 8, 2), c.versionProfile) << c.kind;
        EXPECT_EQ(At(files.entries(), 8, 2), c.versionProfile) << c.kind;
        EXPECT_EQ(info[51], c.playback ? 8 : 0) << c.kind;
        if (!c.playback) {
            EXPECT_EQ(Bytes(info.begin() + 30, info.end()), Bytes(2048 - 30, 0));
        }
    }
}

TEST(VideoCDControlFiles, AlbumTextIsCutOrPaddedToSixteenBytes)
{
    const struct {
        std::string album;
        std::string field;
    } cases[] = {
        {"", std::string(16, ' ')},
        {"NINE CHAR", "NINE CHAR       "},
        {"TWENTY CHARACTERS!!!", "TWENTY CHARACTER"},
    };
    for (const auto& c : cases) {
        CVideoCDControlFiles files;
        files.WriteInfo(VideoCD11, c.album, {});
        const Bytes& info = files.info();
        EXPECT_EQ(std::string(info.begin() + 10, info.begin() + 26), c.field) << c.album;
        EXPECT_EQ(info[26], 0) << "the volume count follows the field";
    }
    CVideoCDControlFiles files;
    files.WriteInfo(VideoCD11, "SOMETHING", {});
    files.Reset();
    EXPECT_EQ(std::string(files.info().begin() + 10, files.info().begin() + 26), std::string(16, ' '));
    EXPECT_EQ(BE16(files.lot(), 2), 0xFFFFu);
}

TEST(VideoCDControlFiles, WaitTimesAreRoundedIntoThePlayLists)
{
    const struct {
        double wait;
        std::uint8_t byte;
    } cases[] = {{5.0, 5}, {2.5, 3}, {0.0, 0}, {2.4, 2}, {10.0, 10}};
    CVideoCDControlFiles::Tracks tracks(std::size(cases));
    for (std::size_t k = 0; k < tracks.size(); ++k)
        tracks[k].waitTime = cases[k].wait;
    CVideoCDControlFiles files;
    files.WritePlaybackControl(tracks);
    ASSERT_EQ(files.psd().size(), 16 * tracks.size() + 8);
    for (std::size_t k = 0; k < tracks.size(); ++k)
        EXPECT_EQ(files.psd()[16 * k + 12], cases[k].byte) << cases[k].wait;
    EXPECT_EQ(files.highestListId(), tracks.size());
}

TEST(VideoCDControlFiles, EntriesStaySortedByAddressWithEqualAddressesInTrackOrder)
{
    CVideoCDControlFiles::Tracks tracks(3);
    tracks[0].start = 1670;
    tracks[1].start = 450;
    tracks[2].start = 450;
    CVideoCDControlFiles files;
    files.WriteEntries(VideoCD20, tracks);
    const Bytes& e = files.entries();
    EXPECT_EQ(BE16(e, 10), 3u);
    EXPECT_EQ(At(e, 12, 12), (Bytes{0x03, 0x00, 0x08, 0x00, 0x04, 0x00, 0x08, 0x00,
                                    0x02, 0x00, 0x24, 0x20}));
}

TEST(VideoCDControlFiles, MsfValuesAreBcdOfTheLbaPlus150)
{
    const struct {
        std::uint32_t lba;
        Bytes msf;
    } cases[] = {
        {0, {0x00, 0x02, 0x00}},
        {450, {0x00, 0x08, 0x00}},
        {1670, {0x00, 0x24, 0x20}},
        {4500 * 79 + 59 * 75 + 74 - 150, {0x79, 0x59, 0x74}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Msf(c.lba), c.msf) << c.lba;
}

TEST(VideoCDControlFiles, TracksFileHoldsPlayingTimesAndContents)
{
    CVideoCDControlFiles::Tracks tracks(3);
    tracks[0].duration = 90.5;
    tracks[0].audioStreams = 1;
    tracks[0].hasVideo = true;
    tracks[0].svcdPal = true;
    tracks[1].duration = 3725.25; // 62 minutes
    tracks[1].audioStreams = 3;
    tracks[2].duration = 0.4;
    tracks[2].hasVideo = true;
    CVideoCDControlFiles files;
    files.WriteTracksFile(tracks);
    const Bytes& t = files.tracksFile();
    ASSERT_EQ(t.size(), 11u + 4 * 3) << "not padded";
    EXPECT_EQ(std::string(t.begin(), t.begin() + 8), "TRACKSVD");
    EXPECT_EQ(At(t, 8, 3), (Bytes{1, 0, 3}));
    EXPECT_EQ(At(t, 11, 9), (Bytes{0x01, 0x30, 0x37, 0x62, 0x05, 0x18, 0x00, 0x00, 0x30}));
    EXPECT_EQ(At(t, 20, 3), (Bytes{0x1D, 0x02, 0x0C}));
}

TEST(VideoCDControlFiles, GapsTakeTheNearerSetPointAndEndsTheOuterOnes)
{
    Bytes file(3 * 20, 0);
    std::vector<bool> set(20);
    set[10] = set[15] = true;
    file[30] = 0xA;
    file[45] = 0xF;
    CVideoCDControlFiles::FillScanGaps(file, 0, set, 0, 20);
    for (std::size_t j = 0; j < 20; ++j)
        EXPECT_EQ(file[3 * j], j <= 11 ? 0xA : 0xF) << j;
}

TEST(VideoCDControlFiles, ScanPointsAreTheNearestRandomAccessPacketsFromTheFirstPacketsTime)
{
    // Track of 2 s (4 points) after a leading empty packet; a non-random-access packet at 1.0
    // must not take point 2. A clock that starts at 100 s gives the same points.
    for (double origin : {0.0, 100.0, 0.4}) {
        std::vector<svcdmpeg::CPacketInfo> recs = {
            Packet(0, false, svcdmpeg::KindZeroBlock),
            Packet(origin + 0.0, true),
            Packet(origin + 0.3, true),
            Packet(origin + 0.55, true),
            Packet(origin + 1.0, false),
            Packet(origin + 1.6, true),
            Packet(origin + 1.7, false, svcdmpeg::KindAudio),
            Packet(0, true, svcdmpeg::KindZeroBlock),
        };
        CVideoCDControlFiles::Tracks tracks(1);
        tracks[0].start = 450;
        tracks[0].frontFill = 0;
        tracks[0].leadingEmpty = 1;
        tracks[0].trailingEmpty = 1;
        tracks[0].duration = 2.0;
        tracks[0].packets = &recs;
        tracks[0].packetCount = std::uint32_t(recs.size());
        CVideoCDControlFiles files;
        ASSERT_TRUE(files.WriteSearchAndScanData(tracks));
        const Bytes& search = files.search();
        const Bytes& scan = files.scanData();
        ASSERT_EQ(search.size(), 13u + 3 * 4);
        ASSERT_EQ(scan.size(), 18u + 6 + 3 * 4);
        EXPECT_EQ(std::string(search.begin(), search.begin() + 8), "SEARCHSV");
        EXPECT_EQ(At(search, 8, 5), (Bytes{1, 0, 0, 4, 1}));
        EXPECT_EQ(std::string(scan.begin(), scan.begin() + 8), "SCAN_VCD");
        EXPECT_EQ(At(scan, 8, 8), (Bytes{1, 0, 0, 4, 0, 1, 0, 0}));
        EXPECT_EQ(At(scan, 16, 8), (Bytes{0x00, 0x02, 0x00, 0, 0, 0x02, 0, 0}));
        const std::uint32_t expected[] = {451, 453, 453, 455};
        for (std::size_t j = 0; j < 4; ++j) {
            EXPECT_EQ(At(search, 13 + 3 * j, 3), Msf(expected[j])) << origin << " " << j;
            EXPECT_EQ(At(scan, 24 + 3 * j, 3), Msf(expected[j])) << origin << " " << j;
        }
    }
}

TEST(VideoCDControlFiles, ScanRangesOfSeveralTracksAndTheirFailures)
{
    std::vector<svcdmpeg::CPacketInfo> video = {Packet(5, true), Packet(5.5, true)};
    std::vector<svcdmpeg::CPacketInfo> audio = {Packet(5, false, svcdmpeg::KindAudio)};
    auto track = [](std::uint32_t start, double d, const std::vector<svcdmpeg::CPacketInfo>* p) {
        VideoCDTrackFacts t;
        t.start = start;
        t.duration = d;
        t.packets = p;
        t.packetCount = std::uint32_t(p->size());
        return t;
    };
    CVideoCDControlFiles files;
    EXPECT_FALSE(files.WriteSearchAndScanData({track(450, 1.0, &audio)}))
        << "no random-access video packet anywhere";

    // The last track holds no scan packet: its points take the last point before it, which
    // lies inside the table, in both files.
    ASSERT_TRUE(files.WriteSearchAndScanData({track(450, 1.0, &video), track(2000, 1.0, &audio)}));
    const Bytes& scan = files.scanData();
    ASSERT_EQ(scan.size(), 18u + 12 + 12);
    EXPECT_EQ(At(scan, 16, 6), (Bytes{0x00, 0x01, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(At(scan, 24, 6), (Bytes{0x02, 0, 0, 0x03, 0, 6}));
    const std::uint32_t expected[] = {450, 451, 451, 451};
    for (std::size_t j = 0; j < 4; ++j) {
        EXPECT_EQ(At(scan, 30 + 3 * j, 3), Msf(expected[j])) << j;
        EXPECT_EQ(At(files.search(), 13 + 3 * j, 3), Msf(expected[j])) << j;
    }

    // A first track without scan packets takes the first point after it.
    ASSERT_TRUE(files.WriteSearchAndScanData({track(450, 1.0, &audio), track(2000, 1.0, &video)}));
    for (std::size_t j = 0; j < 2; ++j)
        EXPECT_EQ(At(files.scanData(), 30 + 3 * j, 3), Msf(2000)) << j;

    // A track under half a second has no points of its own.
    ASSERT_TRUE(files.WriteSearchAndScanData({track(450, 0.49, &video), track(900, 0.5, &video)}));
    EXPECT_EQ(BE16(files.search(), 10), 1u);
    EXPECT_EQ(At(files.search(), 13, 3), Msf(900));

    // SCANDATA.DAT finds a track's first point by a 16-bit byte offset: 21,845 points (three
    // bytes each) before the last track still fit, one more cannot be addressed.
    ASSERT_TRUE(files.WriteSearchAndScanData({track(450, 10922.5, &video), track(900000, 1.0, &video)}));
    EXPECT_EQ(BE16(files.scanData(), 18 + 6 + 4), 0xFFFFu);
    EXPECT_FALSE(files.WriteSearchAndScanData({track(450, 10923.0, &video), track(900000, 1.0, &video)}));
    // Nor can more points than both files' 16-bit counts hold.
    EXPECT_FALSE(files.WriteSearchAndScanData({track(450, 1.0, &video), track(900, 32767.0, &video)}));
}

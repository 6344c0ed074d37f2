// The DVD-video imager: navigation tables from generated DVD video objects, the files at their
// sectors in the built volume, and the title sets it refuses to address.
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "video/CDVDVideoImager.h"
#include "fs/IDVDVideoFolderLayout.h"

#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;
using namespace mpegtest;

namespace {

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

const std::uint8_t* sector(const std::vector<std::uint8_t>& ifo, std::uint32_t n) { return ifo.data() + 2048 * n; }

// The whole volume of a built image.
Bytes ImageBytes(CDVDVideoImager& imager)
{
    Ref<ISessionData> data = Ref<ISessionData>::adopt(imager.GetSessionData(0));
    Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(data->GetStream());
    Bytes out(blocks->GetBlockCount() * 2048);
    EXPECT_EQ(blocks->Read(out.data(), blocks->GetBlockCount()), out.size());
    return out;
}

std::string At(const Bytes& image, std::uint32_t lba, std::size_t n)
{
    return std::string(image.begin() + std::ptrdiff_t(lba) * 2048, image.begin() + std::ptrdiff_t(lba) * 2048 + std::ptrdiff_t(n));
}

Ref<CDVDVideoImager> NewImager() { return Ref<CDVDVideoImager>::adopt(new CDVDVideoImager(TestManager(), nullptr, nullptr)); }

// A source with one title set of one chapter each.
Ref<CDVDVideoImager> OneChapterPerSource(const std::vector<IString*>& uris)
{
    Ref<CDVDVideoImager> imager = NewImager();
    for (std::size_t i = 0; i < uris.size(); ++i) {
        imager->AddSource(std::int32_t(i), uris[i], 0);
        imager->AddChapter(imager->AddTitleSet(), std::int32_t(i), -1.0);
    }
    return imager;
}

} // namespace

TEST(DVDVideoImager, OneLongSourceGivesItsTablesAndFilesAtTheirSectors)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    DvdStream stream;
    stream.seconds = 600.2;
    const Bytes vob = stream.Build();
    auto uri = sources.Add("long", vob);
    Ref<CDVDVideoImager> imager = OneChapterPerSource({uri.get()});
    ASSERT_TRUE(imager->Build()) << imager->failure();

    const DVDSourceFacts& facts = imager->sourceFacts().at(0);
    EXPECT_NEAR(facts.duration, 600.2, 1e-6);
    EXPECT_EQ(facts.packs, vob.size() / 2048);
    ASSERT_EQ(facts.navPacks.size(), 1201u);

    const DVDTitleSetIFO& ts = imager->titleSetIFOs().at(0);
    const std::uint8_t* tmap = sector(ts.bytes, ts.timeMapSector);
    ASSERT_EQ(be16(tmap + 14), 600u);
    EXPECT_EQ(be32(tmap + 4), 4u * 600 + 15);
    // Three packs a VOBU; the VOBU of second k starts at pack 6k.
    for (std::uint32_t k : {0u, 1u, 299u, 598u})
        EXPECT_EQ(be32(tmap + 16 + 4 * k), 6 * k) << k;
    EXPECT_EQ(be32(tmap + 16 + 4 * 599), 0x80000000u | 6 * 599);
    EXPECT_EQ(ts.vobuCount, 1201u);
    EXPECT_EQ(be32(sector(ts.bytes, ts.vobuMapSector)), 4u * 1201 + 3);
    EXPECT_EQ(be32(sector(ts.bytes, ts.vobuMapSector) + 4 + 4 * 1200), 3u * 1200);
    EXPECT_EQ(ts.size, 2u * ts.sectors + facts.packs);
    EXPECT_EQ(be32(ts.bytes.data() + 0x0C), ts.size - 1);
    EXPECT_EQ(be32(ts.bytes.data() + 0xC4), ts.sectors);

    const std::vector<std::uint8_t>& vmg = imager->videoManagerIFO();
    ASSERT_EQ(vmg.size(), 4u * 2048);
    EXPECT_EQ(std::string(vmg.begin() + 0x40, vmg.begin() + 0x48), "VORTANIX");
    EXPECT_EQ(be32(sector(vmg, 1) + 8 + 8), 8u) << "title set 1 behind the manager's IFO and BUP";
    EXPECT_EQ(be32(vmg.data() + 0x0C), 7u);

    Ref<ISessionData> data = Ref<ISessionData>::adopt(imager->GetSessionData(0));
    Ref<ISessionDescriptor> desc = Ref<ISessionDescriptor>::adopt(data->GetDescriptor());
    const Bytes image = ImageBytes(*imager);
    EXPECT_EQ(desc->GetTrackCount(), 1);
    EXPECT_EQ(std::uint64_t(desc->GetTrackLength(0)), image.size() / 2048);
    EXPECT_NE(imager->GetVerifier(0), nullptr);
    EXPECT_EQ(At(image, 16, 1), "\x01");
    EXPECT_EQ(At(image, 16, 48).substr(40), "DVDVIDEO");
    EXPECT_EQ(At(image, 300, vmg.size()), std::string(vmg.begin(), vmg.end()));
    EXPECT_EQ(At(image, 304, vmg.size()), std::string(vmg.begin(), vmg.end()));
    EXPECT_EQ(At(image, 308, 12), "DVDVIDEO-VTS");
    const std::uint32_t vobAt = 308 + ts.sectors;
    EXPECT_EQ(At(image, vobAt, vob.size()), std::string(vob.begin(), vob.end())) << "the VOB as the source";
    EXPECT_EQ(At(image, vobAt + facts.packs, 12), "DVDVIDEO-VTS") << "the backup behind the VOB";
}

TEST(DVDVideoImager, TitleSetsAndTheirSizesFixTheManagersTables)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    DvdStream shortStream;
    shortStream.seconds = 3.0;
    auto a = sources.Add("a", shortStream.Build());
    DvdStream longStream;
    longStream.seconds = 509.0;
    longStream.navEvery = 1.0;
    longStream.audio = false;
    auto b = sources.Add("b", longStream.Build());

    // Three title sets: the attribute table takes two sectors, the IFO five.
    Ref<CDVDVideoImager> three = OneChapterPerSource({a.get(), a.get(), b.get()});
    ASSERT_TRUE(three->Build()) << three->failure();
    const std::vector<std::uint8_t>& vmg = three->videoManagerIFO();
    EXPECT_EQ(vmg.size(), 5u * 2048);
    EXPECT_EQ(be32(vmg.data() + 0x1C), 4u);
    const std::uint8_t* tt = sector(vmg, 1);
    const auto& ifos = three->titleSetIFOs();
    EXPECT_EQ(be32(tt + 8 + 8), 10u);
    EXPECT_EQ(be32(tt + 20 + 8), 10u + ifos[0].size);
    EXPECT_EQ(be32(tt + 32 + 8), 10u + ifos[0].size + ifos[1].size);
    const std::uint8_t* atrt = sector(vmg, 3);
    EXPECT_EQ(be32(atrt + 4), 8u + 780 * 3 - 1);
    EXPECT_EQ(be32(atrt + 8 + 8), 8u + 12 + 776 * 2);
    // 509 seconds of play: 2052 bytes of time map.
    EXPECT_EQ(ifos[2].cellAddressSector - ifos[2].timeMapSector, 2u);
    EXPECT_EQ(ifos[0].cellAddressSector - ifos[0].timeMapSector, 1u);

    // The files follow each other from sector 300 in the order of the sets.
    const Bytes image = ImageBytes(*three);
    std::uint32_t at = 300 + 10;
    for (const DVDTitleSetIFO& ts : ifos) {
        EXPECT_EQ(At(image, at, 12), "DVDVIDEO-VTS");
        EXPECT_EQ(At(image, at + std::uint32_t(ts.size) - ts.sectors, 12), "DVDVIDEO-VTS");
        at += std::uint32_t(ts.size);
    }
}

TEST(DVDVideoImager, StillTimesAndChaptersOfOneTitleSet)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    DvdStream stream;
    stream.seconds = 4.0;
    auto uri = sources.Add("s", stream.Build());
    Ref<CDVDVideoImager> imager = NewImager();
    imager->AddSource(7, uri.get(), 0);
    const std::int32_t set = imager->AddTitleSet();
    imager->AddChapter(set, 7, 2.7);
    imager->AddChapter(set, 7, -1.0);
    imager->AddChapter(set, 7, 0.0);
    ASSERT_TRUE(imager->Build()) << imager->failure();
    const DVDTitleSetIFO& ts = imager->titleSetIFOs().at(0);
    const std::uint32_t packs = imager->sourceFacts()[0].packs;
    const std::uint8_t* pgc = sector(ts.bytes, 2) + 16;
    EXPECT_EQ(pgc[3], 3);
    // A program per chapter, and a part of the title per program, as many as the title
    // search table promises.
    EXPECT_EQ(pgc[2], 3);
    EXPECT_EQ(std::vector<std::uint8_t>(pgc + 0x104, pgc + 0x108), (std::vector<std::uint8_t>{1, 2, 3, 0}));
    const std::uint8_t* ptt = sector(ts.bytes, 1);
    EXPECT_EQ(be32(ptt + 4), 12u + 4 * 3 - 1);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(be16(ptt + 12 + 4 * i), 1u) << i;
        EXPECT_EQ(be16(ptt + 14 + 4 * i), i + 1) << i;
    }
    EXPECT_EQ(be32(pgc + 4), SecondsToDVDTime(4.0 * 3 + 2.7, 25));
    EXPECT_EQ(be16(pgc + 0xE8), 0x104u + 4) << "three program entries padded to four";
    const std::uint8_t* cells = pgc + be16(pgc + 0xE8);
    const std::uint8_t stills[3] = {2, 0, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::uint8_t* cell = cells + 24 * i;
        EXPECT_EQ(cell[2], stills[i]) << i;
        EXPECT_EQ(be32(cell + 8), i * packs) << i;
        EXPECT_EQ(be32(cell + 20), (i + 1) * packs - 1) << i;
    }
    const std::uint8_t* adt = sector(ts.bytes, ts.cellAddressSector);
    EXPECT_EQ(be16(adt), 3u);
    EXPECT_EQ(be32(adt + 8 + 24 + 4), 2 * packs);
    EXPECT_EQ(be16(sector(imager->videoManagerIFO(), 1) + 8 + 2), 3u) << "chapters of the title";
    const Bytes image = ImageBytes(*imager);
    EXPECT_EQ(At(image, 308 + ts.sectors + 3 * packs, 12), "DVDVIDEO-VTS");
}

TEST(DVDVideoImager, StreamAttributesFollowTheSourcesFormat)
{
    struct Case {
        int width, height, aspectCode, rateCode;
        std::uint8_t video0, video1;
    } cases[] = {
        {720, 576, 3, 3, 0x5F, 0x00}, // 16:9 PAL
        {720, 480, 2, 4, 0x43, 0x00}, // 4:3 NTSC
        {704, 576, 2, 3, 0x53, 0x04},
        {352, 288, 2, 3, 0x53, 0x0C},
        {352, 576, 2, 3, 0x53, 0x08},
    };
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    int n = 0;
    for (const Case& c : cases) {
        DvdStream stream;
        stream.seconds = 1.0;
        stream.width = c.width;
        stream.height = c.height;
        stream.aspectCode = c.aspectCode;
        stream.rateCode = c.rateCode;
        auto uri = sources.Add("attr" + std::to_string(n++), stream.Build());
        Ref<CDVDVideoImager> imager = OneChapterPerSource({uri.get()});
        ASSERT_TRUE(imager->Build()) << imager->failure();
        const std::uint8_t* attributes = imager->titleSetIFOs()[0].bytes.data() + 0x200;
        EXPECT_EQ(attributes[0], c.video0) << c.width << "x" << c.height;
        EXPECT_EQ(attributes[1], c.video1) << c.width << "x" << c.height;
        EXPECT_EQ(attributes[3], 1) << "one audio stream";
        EXPECT_EQ(attributes[4], 0x60) << "MPEG audio in ISO 13818 packs";
        EXPECT_EQ(attributes[5], 0x01) << "two channels";
        const std::uint8_t* atrt = sector(imager->videoManagerIFO(), 3);
        EXPECT_EQ(std::string(atrt + 12 + 0x108, atrt + 12 + 0x108 + 12), std::string(attributes, attributes + 12));
    }
}

TEST(DVDVideoImager, DVDTimesAreBCDWithTheirFrameRate)
{
    const struct {
        double seconds;
        std::int32_t rate;
        std::uint32_t time;
    } cases[] = {
        {0.0, 25, 0x00000040},
        {3725.5, 25, 0x01020552},
        {59.5, 30, 0x000059D5},
        {600.2, 25, 0x00100045},
        {36000.0, 30, 0x100000C0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecondsToDVDTime(c.seconds, c.rate), c.time) << c.seconds;
    EXPECT_EQ(DVDFrameRate(288), 25);
    EXPECT_EQ(DVDFrameRate(480), 30);
}

TEST(DVDVideoImager, TimeMapGapsTakeTheNearerVOBU)
{
    // Two chapters of 10 s and 3 s; VOBUs start at the clocks below (the first pack at 1.0).
    DVDSourceFacts first;
    first.duration = 10.0;
    first.packs = 100;
    first.firstPackTime = 1.0;
    first.navPacks = {0, 10, 40, 70};
    first.navTimes = {1.0, 1.4, 4.2, 8.9};
    DVDSourceFacts second;
    second.duration = 2.6;
    second.packs = 30;
    second.firstPackTime = 0.0;
    second.navPacks = {5, 20};
    second.navTimes = {1.5, 1.9};
    DVDTitleSetPlan plan;
    plan.chapters = {{0, -1.0}, {1, -1.0}};
    const std::vector<DVDSourceFacts> facts = {first, second};
    ASSERT_EQ(CheckDVDTitleSets({plan}, facts), "");
    const DVDTitleSetIFO ts = BuildTitleSetIFO(0, plan, facts);
    const std::uint8_t* tmap = sector(ts.bytes, ts.timeMapSector);
    ASSERT_EQ(be16(tmap + 14), 13u);
    // Slots 1 and 2 lie between 0 and 3: below (0 + 3) / 2 none takes 0's; 4 takes 3's and
    // 5, 6 take 7's; 8 and 9 the last one's. The second chapter starts at pack 100.
    const std::uint32_t expected[13] = {0, 40, 40, 40, 40, 70, 70, 70, 70, 0x80000000u | 70,
                                        105, 105, 0x80000000u | 105};
    for (std::uint32_t k = 0; k < 13; ++k)
        EXPECT_EQ(be32(tmap + 16 + 4 * k), expected[k]) << k;
    EXPECT_EQ(ts.vobuCount, 6u);
    const std::uint8_t* map = sector(ts.bytes, ts.vobuMapSector);
    EXPECT_EQ(be32(map + 4 + 4 * 4), 105u);
    EXPECT_EQ(be32(map + 4 + 4 * 5), 120u);
}

TEST(DVDVideoImager, TitleSetsThatCannotBeAddressedFailTheBuild)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    DvdStream stream;
    stream.seconds = 1.0;
    const Bytes vob = stream.Build();
    auto good = sources.Add("good", vob);
    Bytes plain;
    for (int i = 0; i < 20; ++i)
        Append(plain, Concat({Pack2(std::uint64_t(i) * 1350000, 25200), Packet2(0xE0, Zeros(2020))}));
    auto noNav = sources.Add("nonav", plain);
    auto longer = sources.Add("longer", Concat({vob, Padding(3000)}));
    // One pack whose clock stands 20 hours on: 72,000 seconds of time map, more entries than
    // its 16-bit count holds.
    auto farClock = sources.Add("far", Concat({vob, Pack2(std::uint64_t(72000) * 27000000, 25200),
                                               Packet2(0xE0, Zeros(2020))}));
    auto missing = Text("memtest:missing");

    using Setup = void (*)(CDVDVideoImager&, IString*);
    const struct {
        const char* what;
        IString* uri;
        Setup setup;
    } cases[] = {
        {"no source", nullptr, [](CDVDVideoImager& m, IString*) { m.AddTitleSet(); }},
        {"a title set without chapters", good.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); m.AddTitleSet(); }},
        {"more than 9 chapters in a title set", good.get(),
         [](CDVDVideoImager& m, IString* u) {
             m.AddSource(0, u, 0);
             const std::int32_t set = m.AddTitleSet();
             for (int i = 0; i < 10; ++i)
                 m.AddChapter(set, 0, -1);
         }},
        {"more than 99 title sets", good.get(),
         [](CDVDVideoImager& m, IString* u) {
             m.AddSource(0, u, 0);
             for (int i = 0; i < 100; ++i)
                 m.AddChapter(m.AddTitleSet(), 0, -1);
         }},
        {"more than 98 sources", good.get(),
         [](CDVDVideoImager& m, IString* u) {
             for (int i = 0; i < 99; ++i)
                 m.AddSource(i, u, 0);
             m.AddChapter(m.AddTitleSet(), 0, -1);
         }},
        {"a chapter of an unknown source", good.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 5, -1); }},
        {"a chapter of an unknown title set", good.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); m.AddChapter(3, 0, -1); }},
        {"a chapter whose source has no NAV pack", noNav.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); }},
        {"a title set longer than its time map can count", farClock.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); }},
        {"a source whose length is not its packs' sectors", longer.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); }},
        {"a source that cannot be scanned", missing.get(),
         [](CDVDVideoImager& m, IString* u) { m.AddSource(0, u, 0); m.AddChapter(m.AddTitleSet(), 0, -1); }},
    };
    for (const auto& c : cases) {
        Ref<CDVDVideoImager> imager = NewImager();
        c.setup(*imager, c.uri);
        EXPECT_FALSE(imager->Build()) << c.what;
        EXPECT_EQ(imager->failure(), c.what);
        EXPECT_EQ(imager->GetSessionCount(), 0) << c.what;
        EXPECT_EQ(imager->volume(), nullptr) << c.what;
        EXPECT_TRUE(imager->videoManagerIFO().empty()) << c.what;
    }
}

TEST(DVDVideoImager, TheDataDiscLayoutParsesTheIFOsItWrites)
{
    ASSERT_TRUE(TestManager());
    MemorySources sources;
    DvdStream a;
    a.seconds = 2.0;
    DvdStream b;
    b.seconds = 3.5;
    auto ua = sources.Add("a", a.Build());
    auto ub = sources.Add("b", b.Build());
    Ref<CDVDVideoImager> imager = NewImager();
    imager->AddSource(0, ua.get(), 0);
    imager->AddSource(1, ub.get(), 0);
    imager->AddChapter(imager->AddTitleSet(), 0, -1.0);
    const std::int32_t two = imager->AddTitleSet();
    imager->AddChapter(two, 1, 1.0);
    imager->AddChapter(two, 0, -1.0);
    imager->AddChapter(imager->AddTitleSet(), 1, -1.0);
    ASSERT_TRUE(imager->Build()) << imager->failure();

    auto memory = [](const std::vector<std::uint8_t>& bytes) {
        return Ref<IReadStream>::adopt(TestManager()->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
    };
    const std::vector<std::vector<std::int32_t>> chapters = {{0}, {1, 0}, {1}};
    auto layout = CreateDVDVideoFolderLayout();
    auto vmg = memory(imager->videoManagerIFO());
    ASSERT_TRUE(layout->AddIFO(0, vmg.get()));
    EXPECT_EQ(layout->GetIFOError(0), 0);
    ASSERT_TRUE(layout->AddBUP(0));
    std::vector<Ref<IReadStream>> ifos;
    for (std::int32_t k = 0; k < 3; ++k) {
        ifos.push_back(memory(imager->titleSetIFOs()[std::size_t(k)].bytes));
        ASSERT_TRUE(layout->AddIFO(k + 1, ifos.back().get())) << k;
        EXPECT_EQ(layout->GetIFOError(k + 1), 0) << k;
        for (std::size_t c = 0; c < chapters[std::size_t(k)].size(); ++c)
            layout->AddVOB(k + 1, std::int32_t(c + 1),
                           std::int32_t(imager->sourceFacts()[std::size_t(chapters[std::size_t(k)][c])].packs));
        ASSERT_TRUE(layout->AddBUP(k + 1)) << k;
    }
    // The data-disc layout would still refuse the folder: it wants VIDEO_TS.BUP 32 KiB behind
    // the folder's start, and the imager puts it right behind VIDEO_TS.IFO.
    EXPECT_FALSE(layout->CalculateLayout());
    EXPECT_EQ(layout->GetError(), -96);
}

// The video-disc image creator over a real video project: the estimates per target, the
// images it hands out for video CDs and DVD-video discs, the build parameters it keeps, and
// its faces.
#include "FailingAllocations.h"
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IISOVolume.h"
#include "orbx/IXAVolume.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IFactory.h"
#include "orbx/IProject.h"
#include "orbx/ISimpleVideoComponent2.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/ISimpleVideoSequence.h"
#include "project/ProjectFactories.h"
#include "tests/support/CDRStub.h"
#include "video/CDVDVideoImager.h"
#include "video/CVideoCDImageCreator.h"
#include "video/CVideoCDImager.h"
#include "orbx/VideoExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace orbx;
using namespace mpegtest;

namespace {

class VideoCDCreator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestManager());
        ORBX_Video_SetManager(TestManager());
        auto factory = Ref<IFactory>::adopt(CreateSimpleVideoDiscProjectFactory(TestManager()));
        ASSERT_TRUE(factory);
        project = Ref<IProject>::adopt(static_cast<IProject*>(factory->Create()));
        ASSERT_TRUE(project);
        auto components = Ref<IEnum>::adopt(project->EnumComponents(Text("SimpleVideo").get()));
        ASSERT_TRUE(components && components->HasMore());
        component = Ref<ISimpleVideoComponent2>::adopt(
            static_cast<ISimpleVideoComponent2*>(components->Next(iid::SimpleVideoComponent2)));
        ASSERT_TRUE(component);
        creatorFactory = Ref<IDiscImageCreatorFactoryObject>::adopt(
            static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Video_CreateVideoCDDiscImageCreatorFactory()));
        ASSERT_TRUE(creatorFactory);
    }
    void TearDown() override
    {
        creatorFactory.reset();
        component.reset();
        project.reset();
        ORBX_Video_SetManager(nullptr);
    }

    void setTarget(const char* target) { component->SetTargetType(Text(target).get()); }
    Ref<ISimpleVideoSegment> addSegment(IString* source)
    {
        return Ref<ISimpleVideoSegment>::adopt(component->InsertSegment(-1, source, false));
    }
    // A segment that names no source, with the facts the estimates read.
    Ref<ISimpleVideoSegment> addFacts(std::uint64_t bytes, double seconds)
    {
        auto segment = addSegment(Text("memtest:absent").get());
        segment->SetLength(bytes);
        segment->SetDuration(seconds);
        return segment;
    }
    Ref<IMediaDiscImageCreator> creatorFor(IStatusDevice* device = nullptr)
    {
        return Ref<IMediaDiscImageCreator>::adopt(
            static_cast<IMediaDiscImageCreator*>(creatorFactory->Create(project.get(), device)));
    }
    static Ref<ISegmentedDiscImageCreator> segmented(IMediaDiscImageCreator* creator)
    {
        return queryAs<ISegmentedDiscImageCreator>(creator, iid::SegmentedDiscImageCreator);
    }
    static const BuildParameters* parameters(IMediaDiscImageCreator* creator)
    {
        return static_cast<CVideoCDImageCreator*>(creator)->buildParameters();
    }

    Ref<IProject> project;
    Ref<ISimpleVideoComponent2> component;
    Ref<IDiscImageCreatorFactoryObject> creatorFactory;
};

TEST(VideoDiscTarget, TheTargetTextNamesTheImage)
{
    const struct {
        const char* text;
        bool dvd;
        std::int32_t kind;
    } cases[] = {
        {"video.videocd11", false, 1}, {"VIDEO.VideoCD11", false, 1}, {"video.supervcd", false, 4},
        {"Video.SuperVCD", false, 4},  {"video.dvd-video", true, 2},  {"VIDEO.DVD-VIDEO", true, 2},
        {"video.videocd20", false, 2}, {"", false, 2},                {"x", false, 2},
        {"video.supervcd2", false, 2}, {nullptr, false, 2},
    };
    for (const auto& c : cases) {
        const VideoDiscTarget t = VideoDiscTargetOf(c.text);
        EXPECT_EQ(t.dvd, c.dvd) << (c.text ? c.text : "null");
        if (!c.dvd) {
            EXPECT_EQ(t.kind, c.kind) << (c.text ? c.text : "null");
        }
    }
}

TEST_F(VideoCDCreator, EstimatesFollowTheTarget)
{
    for (int i = 0; i < 3; ++i)
        addFacts(10'000'000, 12.5);
    const struct {
        const char* target;
        std::int64_t blocks, blockBytes, payloadBytes, remaining;
    } cases[] = {
        // Remaining payload on a disc of 359,849 blocks with one more segment.
        {"video.supervcd", 13'659, 2352, 2324, (359'849 - 3 * 4303 - 150 * 4) * 2324LL},
        {"video.videocd20", 13'884, 2352, 2324, (359'849 - 3 * 4303 - 225 * 4) * 2324LL},
        {"video.videocd11", 13'884, 2352, 2324, (359'849 - 3 * 4303 - 225 * 4) * 2324LL},
        {"x", 13'884, 2352, 2324, (359'849 - 3 * 4303 - 225 * 4) * 2324LL},
        {"video.dvd-video", 14'681, 2048, 2048, (359'849 - 3 * 4883 - 2 * 4 - 300) * 2048LL},
    };
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    for (const auto& c : cases) {
        setTarget(c.target);
        EXPECT_EQ(creator->GetImageSizeInBlocks(), c.blocks) << c.target;
        EXPECT_EQ(creator->GetImageSizeInBytes(), c.blocks * c.blockBytes) << c.target;
        EXPECT_EQ(creator->BlocksToBytes(10), 10 * c.payloadBytes) << c.target;
        EXPECT_EQ(seg->GetRemainingPayloadBytes(1, 359'849), c.remaining) << c.target;
        auto types = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
        ASSERT_TRUE(types) << c.target;
    }
    EXPECT_DOUBLE_EQ(creator->GetTotalDuration(), 37.5);
    EXPECT_DOUBLE_EQ(creator->BlocksToSeconds(150), 2.0);
    creator->SetProject(nullptr);
    EXPECT_EQ(seg->GetRemainingPayloadBytes(1, 359'849), 0) << "no component";
}

TEST_F(VideoCDCreator, WithoutSegmentsThereIsOnlyTheFixedPartAndNoImage)
{
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    for (const auto& [target, blocks] : {std::pair{"video.supervcd", 300}, std::pair{"video.dvd-video", 8}}) {
        setTarget(target);
        EXPECT_EQ(creator->GetImageSizeInBlocks(), blocks) << target;
        EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage())) << target;
    }
}

TEST_F(VideoCDCreator, ThePauseIsStoredAsGivenAndReachesTheImageClamped)
{
    MemorySources sources;
    VcdTrack track;
    track.packs = 60;
    auto uri = sources.Add("vcd", track.Build());
    addSegment(uri.get());
    addSegment(uri.get());
    component->SetVolumeLabel(Text("HOLIDAY").get());
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    EXPECT_DOUBLE_EQ(seg->GetPauseTime(), 5.0);
    // "" and "x" are video CDs 2.0, whose play lists hold the waits.
    for (const char* target : {"", "x", "video.videocd20"}) {
        setTarget(target);
        for (const auto& [pause, wait] : {std::pair{25.0, 10}, std::pair{-3.0, 0}, std::pair{4.4, 4}}) {
            seg->SetPauseTime(pause);
            EXPECT_DOUBLE_EQ(seg->GetPauseTime(), pause);
            auto image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
            auto* imager = dynamic_cast<CVideoCDImager*>(image.get());
            ASSERT_NE(imager, nullptr) << target;
            const std::vector<std::uint8_t>& psd = imager->controlFiles().psd();
            ASSERT_GE(psd.size(), 32u) << target;
            EXPECT_EQ(psd[12], wait) << target << " " << pause;
            EXPECT_EQ(psd[16 + 12], wait) << target << " " << pause;
            auto label = Ref<IString>::adopt(imager->volume()->GetLabel());
            EXPECT_STREQ(label->GetA(), "HOLIDAY");
        }
    }
}

TEST_F(VideoCDCreator, DVDTitleSetsComeFromTheSequencesOrOnePerSegment)
{
    MemorySources sources;
    DvdStream a;
    a.seconds = 2.0;
    DvdStream b;
    b.seconds = 3.0;
    auto first = addSegment(sources.Add("a", a.Build()).get());
    auto second = addSegment(sources.Add("b", b.Build()).get());
    setTarget("video.dvd-video");
    component->SetVolumeLabel(Text("").get()); // the component's own default is "VIDEOCD"
    auto creator = creatorFor();
    ASSERT_TRUE(creator);

    auto built = [&] {
        auto image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
        auto imager = Ref<CDVDVideoImager>(dynamic_cast<CDVDVideoImager*>(image.get()));
        EXPECT_TRUE(imager);
        return imager;
    };
    {
        auto imager = built();
        ASSERT_TRUE(imager);
        ASSERT_EQ(imager->titleSetIFOs().size(), 2u) << "one title set per segment";
        auto label = Ref<IString>::adopt(imager->volume()->GetLabel());
        EXPECT_STREQ(label->GetA(), "DVDVIDEO");
    }

    auto sequence = Ref<ISimpleVideoSequence>::adopt(component->CreateSequence());
    ASSERT_TRUE(sequence);
    sequence->AddSegment(second.get());
    sequence->AddSegment(first.get());
    sequence->SetEntryValue(0, 2.7);
    component->SetVolumeLabel(Text("MOVIE").get());
    auto imager = built();
    ASSERT_TRUE(imager);
    ASSERT_EQ(imager->titleSetIFOs().size(), 1u) << "the sequence's title set";
    const DVDTitleSetIFO& ts = imager->titleSetIFOs()[0];
    const std::uint8_t* pgc = ts.bytes.data() + 2 * 2048 + 16;
    EXPECT_EQ(pgc[3], 2);
    const std::uint8_t* cells = pgc + (pgc[0xE8] << 8 | pgc[0xE9]);
    EXPECT_EQ(cells[2], 2) << "the sequence's value as still time";
    EXPECT_EQ(cells[24 + 2], 0);
    const std::uint32_t firstSectorOfChapter2 = std::uint32_t(cells[24 + 8]) << 24 | cells[24 + 9] << 16 |
                                                cells[24 + 10] << 8 | cells[24 + 11];
    EXPECT_EQ(firstSectorOfChapter2, imager->sourceFacts()[1].packs) << "segment b plays first";
    auto label = Ref<IString>::adopt(imager->volume()->GetLabel());
    EXPECT_STREQ(label->GetA(), "MOVIE");
}

TEST_F(VideoCDCreator, BuildParametersFollowTheSegmentsAndTheTarget)
{
    auto one = addFacts(1000, 1.0);
    addFacts(1000, 1.0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    const BuildParameters* p = parameters(creator.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->newTracks, 3) << "a data track and one per segment";
    EXPECT_EQ(p->trackKind, TrackKind::Mode2);
    EXPECT_TRUE(p->preferSessionAtOnce && p->mustFinalise && p->formattingAllowed);
    EXPECT_EQ(p->imageKind, 1);
    EXPECT_FALSE(p->preferOpen || p->eraseJob || p->formattingRequired || p->noTrackAtOnce);
    addFacts(1000, 1.0);
    EXPECT_EQ(parameters(creator.get())->newTracks, 4) << "an inserted segment";
    component->RemoveSegment(one.detach());
    EXPECT_EQ(parameters(creator.get())->newTracks, 3) << "told before the removal";

    setTarget("video.dvd-video");
    auto dvd = creatorFor();
    ASSERT_TRUE(dvd);
    EXPECT_EQ(parameters(dvd.get())->newTracks, 2);
    EXPECT_EQ(parameters(dvd.get())->trackKind, TrackKind::Mode1);
    addFacts(1000, 1.0);
    EXPECT_EQ(parameters(dvd.get())->newTracks, 2);

    // Nothing sets the image kind the writer reads; only 1 is taken.
    EXPECT_EQ(creator->GetImageKind(), 0);
    EXPECT_TRUE(creator->SetImageKind(1));
    EXPECT_FALSE(creator->SetImageKind(0));
    EXPECT_EQ(creator->GetImageKind(), 0);
    EXPECT_FALSE(creator->NeedsImageFile(nullptr));
}

TEST_F(VideoCDCreator, FacesShareOneObjectAndTheFactoryKeepsOnlyVideoProjects)
{
    addFacts(1000, 1.0);
    RecordingStatusDevice device;
    auto creator = creatorFor(&device);
    ASSERT_TRUE(creator);
    void* out = nullptr;
    for (std::int32_t n : {0, 76, 106}) {
        ASSERT_TRUE(creator->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, static_cast<void*>(creator.get())) << n;
        creator->Release();
    }
    auto seg = segmented(creator.get());
    auto listener = queryAs<ISimpleVideoComponentListener>(creator.get(), iid::SimpleVideoComponentListener);
    ASSERT_TRUE(seg && listener);
    EXPECT_EQ(static_cast<void*>(seg.get()), static_cast<void*>(static_cast<ISegmentedDiscImageCreator*>(
                                                 static_cast<CVideoCDImageCreator*>(creator.get()))));
    EXPECT_FALSE(creator->QueryInterface(69, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Ref<IProject>::adopt(creator->GetProject()).get(), project.get());
    seg.reset();
    listener.reset();
    creator.reset();
    EXPECT_EQ(device.count, 1) << "the creator let its device go";

    auto audioFactory = Ref<IFactory>::adopt(CreateAudioDiscProjectFactory(TestManager()));
    auto audioProject = Ref<IProject>::adopt(static_cast<IProject*>(audioFactory->Create()));
    ASSERT_TRUE(audioProject);
    EXPECT_EQ(creatorFactory->Create(audioProject.get(), &device), nullptr);
    EXPECT_EQ(creatorFactory->Create(nullptr, &device), nullptr);
    EXPECT_EQ(device.count, 1) << "no creator left alive";
}

} // namespace

namespace {

// DVD-video images of ffmpeg's 16:9 PAL DVD streams, made through the creator and written as
// ISO files into ORBX_DVD_OUT for lsdvd, isoinfo and udfinfo: dvd.iso holds the one source as
// a title of one chapter, dvd2.iso a sequence of both sources as one title of two chapters.
// A shortage of memory in any slot of the creator, its listener face or its factory ends
// that call with its failure answer; nothing is thrown across the slot.
TEST_F(VideoCDCreator, AnAllocationThatFailsInASlotStaysInside)
{
    // Streams that make a DVD-video disc and, as any MPEG stream does, a video CD 2.0.
    MemorySources sources;
    DvdStream dvd;
    dvd.seconds = 1.0;
    auto segment = addSegment(sources.Add("a", dvd.Build()).get());
    addSegment(sources.Add("b", dvd.Build()).get());
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    auto listener = queryAs<ISimpleVideoComponentListener>(creator.get(), iid::SimpleVideoComponentListener);
    ASSERT_TRUE(seg && listener);
    class BlankCD final : public orbxtest::CDRStub {
    public:
        std::int32_t GetDiscType() override { return 5; } // a DVD-R: never accepted for a video CD
        bool IsBlank() override { return true; }
    };
    Ref<ICDR> disc = Ref<ICDR>::adopt(new BlankCD);

    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"factory Create", [&] { Ref<IDiscImageCreator>::adopt(creatorFactory->Create(project.get(), nullptr)); }},
        {"CreateDiscImage", [&] { Ref<IDiscImage>::adopt(creator->CreateDiscImage()); }},
        {"GetImageSizeInBlocks", [&] { creator->GetImageSizeInBlocks(); }},
        {"GetImageSizeInBytes", [&] { creator->GetImageSizeInBytes(); }},
        {"CheckTarget", [&] { creator->CheckTarget(disc.get()); }},
        {"GetAcceptableDiscTypes", [&] { Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes()); }},
        {"SetProject", [&] { creator->SetProject(project.get()); }},
        {"AcceptsProject", [&] { creator->AcceptsProject(project.get()); }},
        {"GetTotalDuration", [&] { creator->GetTotalDuration(); }},
        {"GetRemainingPayloadBytes", [&] { seg->GetRemainingPayloadBytes(1, 359'849); }},
        {"OnSegmentInserted", [&] { listener->OnSegmentInserted(component.get(), segment.get(), 0); }},
        {"OnSegmentRemoving", [&] { listener->OnSegmentRemoving(component.get(), segment.get()); }},
    };
    for (const char* target : {"video.videocd20", "video.dvd-video"}) {
        setTarget(target);
        for (const auto& c : calls) {
            // The DVD-video build runs the ISO and UDF volume build, which is not this
            // creator's code.
            if (std::string(c.name) == "CreateDiscImage" && std::string(target) == "video.dvd-video")
                continue;
            SCOPED_TRACE(std::string(target) + " " + c.name);
            videotest::failEachAllocation(c.call);
        }
    }
    // The creator still works after all that.
    for (const char* target : {"video.dvd-video", "video.videocd20"}) {
        setTarget(target);
        EXPECT_TRUE(Ref<IDiscImage>::adopt(creator->CreateDiscImage())) << target;
    }
    creator->SetProject(project.get());
    EXPECT_EQ(parameters(creator.get())->newTracks, 3);
}

class DVDVideoImagePair : public VideoCDCreator {};

bool WriteIso(IDiscImage* image, const std::string& path)
{
    auto sessions = queryAs<ISessionedDiscImage>(image, iid::SessionedDiscImage);
    if (!sessions || sessions->GetSessionCount() != 1)
        return false;
    auto data = Ref<ISessionData>::adopt(sessions->GetSessionData(0));
    auto blocks = Ref<IBlockReadStream>::adopt(data->GetStream());
    std::ofstream out(path, std::ios::binary);
    std::vector<char> chunk(512 * 2048);
    for (std::uint64_t left = blocks->GetBlockCount(); left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, 512);
        if (blocks->Read(chunk.data(), n) != n * 2048)
            return false;
        out.write(chunk.data(), std::streamsize(n * 2048));
        left -= n;
    }
    return bool(out);
}

} // namespace

TEST_F(DVDVideoImagePair, WritesDVDsOfFfmpegStreamsAsIsoFiles)
{
    const char* out = std::getenv("ORBX_DVD_OUT");
    if (!out)
        GTEST_SKIP() << "ORBX_DVD_OUT is not set";
    const std::string fixtures = ORBX_VIDEO_FIXTURES_DIR;
    std::string urls[2];
    const char* names[2] = {"/pal-dvd-16x9.mpg", "/pal-dvd-16x9-short.mpg"};
    for (int k = 0; k < 2; ++k) {
        const std::string path = fixtures + names[k];
        if (!std::ifstream(path))
            GTEST_SKIP() << "no ffmpeg stream at " << path;
        urls[k] = "file:///" + path;
    }
    setTarget("video.dvd-video");
    component->SetVolumeLabel(Text("").get());
    auto first = addSegment(Text(urls[0]).get());
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto one = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(one);
    ASSERT_TRUE(WriteIso(one.get(), std::string(out) + "/dvd.iso"));

    auto second = addSegment(Text(urls[1]).get());
    auto sequence = Ref<ISimpleVideoSequence>::adopt(component->CreateSequence());
    sequence->AddSegment(first.get());
    sequence->AddSegment(second.get());
    auto two = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(two);
    ASSERT_TRUE(WriteIso(two.get(), std::string(out) + "/dvd2.iso"));
}

// The ORBX_Video_* exports: the description of a source, the analyser's verdicts and what it
// keeps after a failure, the supported formats and the creator factory.
#include "FailingAllocations.h"
#include "svcdmpeg/AnalyzerTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IFileFormat.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/ISimpleVideoSourceInfo.h"
#include "orbx/IVideoCDSourceAnalyzer.h"
#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"
#include "orbx/VideoExports.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

using namespace orbx;
using namespace mpegtest;

namespace {

class VideoExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestManager());
        ORBX_Video_SetManager(TestManager());
    }
    void TearDown() override { ORBX_Video_SetManager(nullptr); }

    static Ref<ISimpleVideoSourceInfo> infoOf(IString* uri)
    {
        return Ref<ISimpleVideoSourceInfo>::adopt(ORBX_Video_GetSimpleVideoSourceInfo(uri, nullptr));
    }
    static Ref<IVideoCDSourceAnalyzer> newAnalyzer()
    {
        return Ref<IVideoCDSourceAnalyzer>::adopt(ORBX_Video_CreateVideoCDSourceAnalyzer());
    }
};

std::string take(IString* s)
{
    Ref<IString> held = Ref<IString>::adopt(s);
    return held && held->GetA() ? held->GetA() : "";
}

Bytes AudioOnlySource()
{
    Bytes out = VcdAudioSystemSector(9000);
    const Bytes frames = MpegAudioFrames(11, 40);
    for (std::size_t at = 0, scr = 10200; at < frames.size(); at += VcdAudioPayload, scr += 1200) {
        const std::size_t n = std::min<std::size_t>(VcdAudioPayload, frames.size() - at);
        Append(out, VcdAudioSector(scr, Bytes(frames.begin() + std::ptrdiff_t(at), frames.begin() + std::ptrdiff_t(at + n))));
    }
    return out;
}

} // namespace

TEST_F(VideoExports, SourceInformationDescribesPictureAndSound)
{
    MemorySources sources;
    VcdTrack track;
    track.packs = 120;
    auto video = sources.Add("video", track.Build());
    auto info = infoOf(video.get());
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->GetWidth(), 352);
    EXPECT_DOUBLE_EQ(info->GetHeight(), 288);
    EXPECT_DOUBLE_EQ(info->GetFrameRate(), 25);
    EXPECT_GT(info->GetLength(), 0.0);
    EXPECT_EQ(info->GetFlag(), 0);
    EXPECT_DOUBLE_EQ(info->GetSecondValue(), -1.0);
    EXPECT_EQ(info->GetThirdValue(), std::numeric_limits<std::uint64_t>::max()) << "no file behind a memory source";
    MediaSourceRange time{1, 1};
    info->GetRange(&time);
    EXPECT_EQ(time.first, 0u);
    EXPECT_EQ(time.second, 0u);
    EXPECT_EQ(take(info->GetURL()), "memtest:video");
    auto format = Ref<IFileFormat>::adopt(info->GetAttachedObject());
    ASSERT_TRUE(format);
    EXPECT_EQ(take(format->GetName()), "MPEG");
    void* out = nullptr;
    for (std::int32_t n : {0, 114, 124}) {
        ASSERT_TRUE(info->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, static_cast<void*>(info.get())) << n;
        info->Release();
    }

    auto audio = infoOf(sources.Add("audio", AudioOnlySource()).get());
    ASSERT_TRUE(audio) << "sound alone is a source";
    EXPECT_DOUBLE_EQ(audio->GetWidth(), 0);
    EXPECT_DOUBLE_EQ(audio->GetHeight(), 0);
    EXPECT_DOUBLE_EQ(audio->GetAudioSampleRate(), 44.1);
    EXPECT_DOUBLE_EQ(audio->GetAudioBitRate(), 224);

    EXPECT_FALSE(infoOf(sources.Add("text", Bytes(5000, 'a')).get())) << "no MPEG stream";
    EXPECT_FALSE(infoOf(Text("memtest:missing").get()));
    ORBX_Video_SetManager(nullptr);
    EXPECT_FALSE(infoOf(video.get())) << "no manager";
}

TEST_F(VideoExports, AFileGivesItsSizeAndLastWriteTime)
{
    const std::string path = std::string(ORBX_VIDEO_FIXTURES_DIR) + "/pal-vcd.mpg";
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes))
        GTEST_SKIP() << "no ffmpeg stream at " << path;
    std::string url = "file:///" + path;
    for (char& c : url)
        if (c == '\\')
            c = '/';
    auto info = infoOf(Text(url).get());
    ASSERT_TRUE(info);
    EXPECT_DOUBLE_EQ(info->GetWidth(), 352);
    EXPECT_DOUBLE_EQ(info->GetHeight(), 288);
    EXPECT_DOUBLE_EQ(info->GetFrameRate(), 25);
    EXPECT_EQ(info->GetThirdValue(), std::uint64_t(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow);
    MediaSourceRange time{};
    info->GetRange(&time);
    const std::uint64_t written100ns =
        std::uint64_t(attributes.ftLastWriteTime.dwHighDateTime) << 32 | attributes.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(time.second / 100, written100ns) << "UTC in nanoseconds since 1601";
    auto format = Ref<IFileFormat>::adopt(info->GetAttachedObject());
    ASSERT_TRUE(format);
    EXPECT_EQ(take(format->GetName()), "MPEG");
}

TEST_F(VideoExports, TheAnalyserKeepsTheLastSuccessfulVerdict)
{
    MemorySources sources;
    VcdTrack track;
    track.packs = 1500;
    auto uri = sources.Add("long", track.Build());
    auto analyzer = newAnalyzer();
    ASSERT_TRUE(analyzer);
    EXPECT_EQ(analyzer->GetSourceInfo(), nullptr) << "a new analyser";

    svcdmpeg::CMPEGAnalyzer reference(TestManager());
    ASSERT_TRUE(reference.Analyze(uri.get(), nullptr));
    for (const char* name : {"video.supervcd", "VIDEO.SUPERVCD", "Video.SuperVcd"}) {
        ASSERT_TRUE(analyzer->Analyze(uri.get(), Text(name).get(), nullptr)) << name;
        EXPECT_EQ(analyzer->GetProblems(), reference.problems(svcdmpeg::TargetSuperVideoCD)) << name;
        EXPECT_EQ(analyzer->GetSeverity(), reference.severity(svcdmpeg::TargetSuperVideoCD)) << name;
        EXPECT_TRUE(analyzer->IsComplete());
    }
    ASSERT_TRUE(analyzer->Analyze(uri.get(), Text("video.videocd11").get(), nullptr));
    const std::uint64_t problems = analyzer->GetProblems();
    const std::int32_t severity = analyzer->GetSeverity();
    EXPECT_EQ(problems, reference.problems(svcdmpeg::TargetVideoCD11));

    // An unknown target: false, the new description kept, the verdict of the last success.
    auto audio = sources.Add("audio", AudioOnlySource());
    EXPECT_FALSE(analyzer->Analyze(audio.get(), Text("video.laserdisc").get(), nullptr));
    auto info = Ref<ISimpleVideoSourceInfo>::adopt(analyzer->GetSourceInfo());
    ASSERT_TRUE(info);
    EXPECT_EQ(take(info->GetURL()), "memtest:audio");
    EXPECT_EQ(analyzer->GetProblems(), problems);
    EXPECT_EQ(analyzer->GetSeverity(), severity);
    EXPECT_TRUE(analyzer->IsComplete());

    // A source that is no MPEG stream leaves no description.
    EXPECT_FALSE(analyzer->Analyze(sources.Add("text", Bytes(5000, 'a')).get(), Text("video.supervcd").get(), nullptr));
    EXPECT_EQ(analyzer->GetSourceInfo(), nullptr);
    EXPECT_EQ(analyzer->GetProblems(), problems);

    analyzer->SetPacketLimit(1000, 0);
    ASSERT_TRUE(analyzer->Analyze(uri.get(), Text("video.videocd20").get(), nullptr));
    EXPECT_FALSE(analyzer->IsComplete()) << "1000 of 1500 packets";
    analyzer->SetPacketLimit(0xFFFFFFFF, 0xFFFFFFFF);
    ASSERT_TRUE(analyzer->Analyze(uri.get(), Text("video.videocd20").get(), nullptr));
    EXPECT_TRUE(analyzer->IsComplete()) << "a negative limit reads everything";
}

TEST_F(VideoExports, TheFormatsEnumeratorAndItsCloneWalkOneMpegFormat)
{
    auto formats = Ref<IEnum>::adopt(ORBX_Video_EnumSupportedVideoCDFileFormats());
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->GetCount(), 1);
    auto clone = Ref<IEnum>::adopt(formats->Clone());
    ASSERT_TRUE(clone);
    auto walk = [](IEnum* list) {
        ASSERT_TRUE(list->HasMore());
        auto format = Ref<IFileFormat>::adopt(static_cast<IFileFormat*>(list->Next(iid::FileFormat)));
        ASSERT_TRUE(format);
        EXPECT_EQ(take(format->GetName()), "MPEG");
        EXPECT_EQ(take(format->GetId()), "fileformat.video.mpeg");
        auto extensions = Ref<IEnum>::adopt(format->GetExtensions());
        ASSERT_TRUE(extensions && extensions->HasMore());
        EXPECT_EQ(take(static_cast<IString*>(extensions->Next(iid::String))), ".mpg");
        EXPECT_FALSE(extensions->HasMore());
        EXPECT_FALSE(list->HasMore());
    };
    walk(formats.get());
    formats.reset();
    walk(clone.get()); // the clone keeps the list alive
}

TEST_F(VideoExports, EveryCreatorReturnsTheObjectWithOneReference)
{
    auto factory = Ref<IDiscImageCreatorFactoryObject>::adopt(
        static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Video_CreateVideoCDDiscImageCreatorFactory()));
    ASSERT_TRUE(factory);
    void* out = nullptr;
    ASSERT_TRUE(factory->QueryInterface(99, &out));
    factory->Release();
    auto analyzer = newAnalyzer();
    ASSERT_TRUE(analyzer);
    ASSERT_TRUE(analyzer->QueryInterface(120, &out));
    analyzer->Release();
    EXPECT_EQ(analyzer.detach()->Release(), 0);
    EXPECT_EQ(factory.detach()->Release(), 0);
}

// The full pass keeps a record for every 2,324 bytes: a source of 1 TiB has more records than
// a 32-bit process can hold, and the analyser says so instead of throwing through its slot.
TEST_F(VideoExports, TheAnalyserOfASourceTooLargeToHoldFailsWithAShortageOfMemory)
{
    MemorySources sources;
    auto uri = sources.AddClaimingSize("huge", VcdTrack{}.Build(), std::uint64_t(1) << 40);
    auto analyzer = newAnalyzer();
    ASSERT_TRUE(analyzer);
    ORBX_SetLastError(0, nullptr);
    EXPECT_FALSE(analyzer->Analyze(uri.get(), Text("video.videocd20").get(), nullptr));
    EXPECT_EQ(ORBX_GetLastError(), MessageId::MemoryAllocationFailed);
    EXPECT_TRUE(Ref<ISimpleVideoSourceInfo>::adopt(analyzer->GetSourceInfo())) << "the description was made";
}

// A shortage of memory anywhere in an export or a slot of its objects ends that call with
// its failure answer; nothing is thrown across it.
TEST_F(VideoExports, AnAllocationThatFailsInAnExportStaysInside)
{
    MemorySources sources;
    VcdTrack track;
    track.packs = 40;
    auto uri = sources.Add("track", track.Build());
    auto analyzer = newAnalyzer();
    ASSERT_TRUE(analyzer);
    const struct {
        const char* name;
        std::function<void()> call;
    } calls[] = {
        {"GetSimpleVideoSourceInfo", [&] { infoOf(uri.get()); }},
        {"EnumSupportedVideoCDFileFormats", [&] { Ref<IEnum>::adopt(ORBX_Video_EnumSupportedVideoCDFileFormats()); }},
        {"CreateVideoCDSourceAnalyzer", [&] { newAnalyzer(); }},
        {"CreateVideoCDDiscImageCreatorFactory",
         [&] { Ref<IDiscImageCreatorFactoryObject>::adopt(
                   static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Video_CreateVideoCDDiscImageCreatorFactory())); }},
        {"the analyser's Analyze", [&] { analyzer->Analyze(uri.get(), Text("video.supervcd").get(), nullptr); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        videotest::failEachAllocation(c.call);
    }
    EXPECT_TRUE(analyzer->Analyze(uri.get(), Text("video.supervcd").get(), nullptr));
    EXPECT_TRUE(infoOf(uri.get()));
}

// The audio-CD image creator over a real audio project: the layout and blocks of its image,
// the estimates, the write options it asks for, and how it judges a target disc.
#include "AudioTestSupport.h"
#include "PluginManTestSupport.h"
#include "tests/support/DiscFakes.h"
#include "tests/support/FilterInspection.h"

#include "audio/AudioCDLayout.h"
#include "orbx/AudioExports.h"
#include "audio/CPluginMan.h"
#include "orbx/IEnum.h"
#include "orbx/IAcceptableDiscTypes.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/ISegmentedDiscImageCreator.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioComponentListener.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IFactory.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "project/ProjectFactories.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbx;
using audiotest::programFolder;

namespace {

constexpr std::uint32_t kBlock = 2352;
constexpr std::int32_t kDvdMinusR = 5;
constexpr std::int32_t kCdR = 1;
constexpr std::int32_t kCdRw = 2;
constexpr std::int32_t kCdRom = 0;

TEST(AudioCDLayout, PregapsFollowThePauseTheDefaultOrTheStandard)
{
    struct Row {
        std::int32_t index;
        double pause, defaultPause;
        std::int32_t pregap;
    };
    const Row rows[] = {
        {0, 0.0, 2.0, 150}, {0, 4.0, 4.0, 150},   // track 1 always has the standard pregap
        {1, -1.0, 2.0, 150}, {1, 0.0, 2.0, 0},    {1, 3.0, 2.0, 225}, {1, 5.0, 2.0, 375},
        {1, 0.5, 2.0, 37},   {1, 5.01, 1.0, 75},  {1, -1.0, 4.0, 300}, {1, -1.0, 7.0, 150},
        {1, -1.0, -0.5, 150}, {1, -1.0, 0.0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TrackPregapBlocks(r.index, r.pause, r.defaultPause), r.pregap)
            << r.index << " " << r.pause << " " << r.defaultPause;
}

// A WAV segment as URL: seconds of 16-bit stereo whose samples count up from `first`.
class AudioCDCreator : public audiotest::AudioManagerTest {
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CPluginMan::instance().LoadDefaultPlugins(text(programFolder()).get());
        auto factory = Ref<IFactory>::adopt(CreateAudioDiscProjectFactory(manager));
        ASSERT_TRUE(factory);
        project = Ref<IProject>::adopt(static_cast<IProject*>(factory->Create()));
        ASSERT_TRUE(project);
        auto type = wide(L"Audio");
        auto components = Ref<IEnum>::adopt(project->EnumComponents(type.get()));
        ASSERT_TRUE(components && components->HasMore());
        audio = Ref<IAudioComponent>::adopt(static_cast<IAudioComponent*>(components->Next(iid::AudioComponent)));
        ASSERT_TRUE(audio);
        creatorFactory = Ref<IDiscImageCreatorFactoryObject>::adopt(
            static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Audio_CreateAudioCDDiscImageCreatorFactory()));
        ASSERT_TRUE(creatorFactory);
    }
    void TearDown() override
    {
        creatorFactory.reset();
        audio.reset();
        project.reset();
        for (const std::string& file : files_)
            DeleteFileA(file.c_str());
        AudioManagerTest::TearDown();
    }

    Ref<IString> wav(const std::string& name, std::uint32_t samplePairs, std::int16_t first, std::uint32_t rate = 44100)
    {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        const std::string path = std::string(folder) + "orbx_cdcreator_" + std::to_string(GetCurrentProcessId()) + "_" + name;
        std::vector<std::int16_t> samples(2 * samplePairs);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(first + std::int16_t(i));
        audiotest::writeCdWav(path, samples, rate);
        files_.push_back(path);
        return text(audiotest::fileUrl(path));
    }
    Ref<IAudioSegment> addSegment(IString* source, double pause, bool readInfo = true)
    {
        auto segment = Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, source, readInfo));
        EXPECT_TRUE(segment);
        if (segment)
            segment->SetPause(pause);
        return segment;
    }
    // A segment that names no file, with the facts the estimates read.
    Ref<IAudioSegment> addFacts(double pause, double seconds, std::uint64_t bytes)
    {
        auto segment = addSegment(text("file:///C:/absent.wav").get(), pause, false);
        segment->SetDuration(seconds);
        segment->SetLength(bytes);
        return segment;
    }

    // The creator for the project through its factory, as the creator registry asks for it.
    Ref<IMediaDiscImageCreator> creatorFor(IStatusDevice* device = nullptr)
    {
        return Ref<IMediaDiscImageCreator>::adopt(
            static_cast<IMediaDiscImageCreator*>(creatorFactory->Create(project.get(), device)));
    }
    static Ref<ISegmentedDiscImageCreator> segmented(IMediaDiscImageCreator* creator)
    {
        return queryAs<ISegmentedDiscImageCreator>(creator, iid::SegmentedDiscImageCreator);
    }

    static std::vector<std::uint8_t> readBlocks(IBlockReadStream* stream)
    {
        std::vector<std::uint8_t> all(std::size_t(stream->GetSizeInBytes()));
        std::size_t at = 0;
        while (at < all.size()) {
            const std::uint64_t n = stream->Read(all.data() + at, 64);  // bytes
            if (n == 0)
                break;
            at += std::size_t(n);
        }
        all.resize(at);
        return all;
    }

    Ref<IProject> project;
    Ref<IAudioComponent> audio;
    Ref<IDiscImageCreatorFactoryObject> creatorFactory;

private:
    std::vector<std::string> files_;
};

TEST_F(AudioCDCreator, TheImageIsOneSessionOfAudioTracksWithTheirPregapsInTheStream)
{
    addSegment(wav("a.wav", 44100, 1).get(), -1.0);       // 1 s: 75 blocks, padded to 300
    addSegment(wav("b.wav", 5 * 44100, 1000).get(), 0.0); // 375 blocks
    addSegment(wav("c.wav", 44100, -500).get(), 3.0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto image = Ref<IDiscImage>::adopt(creator->CreateDiscImage());
    ASSERT_TRUE(image);
    auto sessioned = queryAs<ISessionedDiscImage>(image.get(), iid::SessionedDiscImage);
    ASSERT_TRUE(sessioned);
    ASSERT_EQ(sessioned->GetSessionCount(), 1);
    auto category = queryAs<IString>(Ref<IInterface>::adopt(image->GetDiscCategoryName()).get(), iid::String);
    ASSERT_TRUE(category);
    EXPECT_STREQ(category->GetA(), "CD");

    auto session = Ref<ISessionData>::adopt(sessioned->GetSessionData(0));
    auto desc = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    auto stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    ASSERT_TRUE(desc && stream);
    EXPECT_EQ(desc->GetBlockSize(), 2352);
    EXPECT_EQ(desc->GetReadMode(), 0);
    EXPECT_EQ(desc->GetLeadInLength(), 0);
    ASSERT_EQ(desc->GetTrackCount(), 3);
    struct Track {
        std::int32_t pregap, start, length;
    };
    const Track tracks[] = {{150, 0, 300}, {0, 300, 375}, {225, 900, 300}};
    for (std::int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(desc->GetTrackNumber(i), i + 1);
        EXPECT_EQ(desc->GetPregap(i), tracks[i].pregap);
        EXPECT_EQ(desc->GetTrackStart(i), tracks[i].start);
        EXPECT_EQ(desc->GetTrackLength(i), tracks[i].length);
        EXPECT_EQ(desc->GetTrackMode(i), 3);
        EXPECT_EQ(desc->GetSectorFormat(i), -3);
        EXPECT_EQ(desc->GetControl(i), 0) << "audio without pre-emphasis";
        EXPECT_TRUE(desc->IsAudioTrack(i));
    }

    // Block n of the stream is address n - 150.
    EXPECT_EQ(stream->GetBlockSize(), kBlock);
    ASSERT_EQ(stream->GetBlockCount(), 150u + 300 + 375 + 225 + 300);
    const std::vector<std::uint8_t> all = readBlocks(stream.get());
    ASSERT_EQ(all.size(), std::size_t(1350) * kBlock);
    auto sampleAt = [&](std::int32_t address, std::size_t index) {
        std::int16_t v = 0;
        std::memcpy(&v, all.data() + std::size_t(address + 150) * kBlock + 2 * index, 2);
        return v;
    };
    auto zeroBlocks = [&](std::int32_t from, std::int32_t to) {
        for (std::size_t at = std::size_t(from + 150) * kBlock; at < std::size_t(to + 150) * kBlock; ++at)
            if (all[at] != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(zeroBlocks(-150, 0));
    EXPECT_EQ(sampleAt(0, 0), 1);
    EXPECT_EQ(sampleAt(0, 2 * 44100 - 1), std::int16_t(1 + 2 * 44100 - 1));
    EXPECT_TRUE(zeroBlocks(75, 300)) << "a 1-s track is padded with silence to 300 blocks";
    EXPECT_EQ(sampleAt(300, 0), 1000);
    EXPECT_EQ(sampleAt(675 - 1, std::size_t(kBlock / 2 - 1)), std::int16_t(1000 + 10 * 44100 - 1));
    EXPECT_TRUE(zeroBlocks(675, 900));
    EXPECT_EQ(sampleAt(900, 0), -500);
    EXPECT_TRUE(zeroBlocks(975, 1200));
}

TEST_F(AudioCDCreator, NinetyNineSegmentsMakeNinetyNineTracksAndAHundredNoImage)
{
    auto one = wav("one.wav", 4410, 0);
    for (int i = 0; i < 99; ++i)
        addSegment(one.get(), -1.0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    {
        auto image = queryAs<ISessionedDiscImage>(Ref<IDiscImage>::adopt(creator->CreateDiscImage()).get(),
                                                  iid::SessionedDiscImage);
        ASSERT_TRUE(image);
        auto session = Ref<ISessionData>::adopt(image->GetSessionData(0));
        auto desc = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
        EXPECT_EQ(desc->GetTrackCount(), 99);
        EXPECT_EQ(desc->GetTrackNumber(98), 99);
        EXPECT_EQ(desc->GetTrackStart(98), 98 * (300 + 150));
    }
    addSegment(one.get(), -1.0);
    EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage()));
}

TEST_F(AudioCDCreator, ATrackThatCannotBeDecodedGivesNoImageAndNoMessageOfTheCreator)
{
    audiotest::RecordingStatusDevice device;
    addSegment(wav("ok.wav", 44100, 0).get(), -1.0);
    addSegment(text("file:///C:/no_decoder_for.this").get(), -1.0, false);
    auto creator = creatorFor(&device);
    ASSERT_TRUE(creator);
    EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage()));
    EXPECT_TRUE(device.messages.empty());
}

TEST_F(AudioCDCreator, ATrackInAFormatTheConversionRefusesGivesNoImageInsteadOfSilence)
{
    // The conversion reads 100 to 44,100 Hz: a track of 48,000 Hz could only ever be read
    // as the zeros behind its read errors.
    for (std::uint32_t rate : {48000u, 96000u, 99u}) {
        SCOPED_TRACE(rate);
        auto ok = addSegment(wav("ok.wav", 44100, 0).get(), -1.0);
        auto refused = addSegment(wav("refused.wav", rate, 0, rate).get(), -1.0);
        auto creator = creatorFor();
        ASSERT_TRUE(creator);
        EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage()));
        // The component takes over the references.
        audio->RemoveSegment(ok.detach());
        audio->RemoveSegment(refused.detach());
    }
}

TEST_F(AudioCDCreator, ATrackLongerThanDiscAddressesReachGivesNoImage)
{
    // A source whose size the plug-in gives as 2^62 bytes: its blocks do not fit the 32-bit
    // lengths and addresses of the session's tracks.
    CPluginMan::instance().LoadPlugin(text(programFolder() + "test_modules\\orbxTestAdf.dll").get());
    addSegment(wav("ok.wav", 44100, 0).get(), -1.0);
    addSegment(text("x-test:track3s.hugesize").get(), -1.0, false);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage()));
}

TEST_F(AudioCDCreator, EstimatesCountTrackOneAsTwoSecondsAndOtherPausesAsSet)
{
    auto creator = creatorFor();
    ASSERT_TRUE(creator) << "an audio project without segments is still one";
    EXPECT_EQ(creator->GetImageSizeInBytes(), 0);
    EXPECT_FALSE(Ref<IDiscImage>::adopt(creator->CreateDiscImage())) << "no track";
    addFacts(-1.0, 10.0, 0);
    addFacts(0.0, 20.0, 0);
    addFacts(3.0, 30.0, 0);
    creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    for (double defaultPause : {2.0, 7.0}) {
        seg->SetPauseTime(defaultPause);
        EXPECT_EQ(seg->GetPauseTime(), defaultPause);
        EXPECT_EQ(creator->GetImageSizeInBytes(), 11466000) << defaultPause;
        EXPECT_EQ(creator->GetImageSizeInBlocks(), 4875) << defaultPause;
        EXPECT_DOUBLE_EQ(creator->GetTotalDuration(), 65.0) << defaultPause;
    }
    seg->SetPauseTime(4.0);
    Ref<IAudioSegment>::adopt(audio->GetSegment(2))->SetPause(-1.0);
    EXPECT_DOUBLE_EQ(creator->GetTotalDuration(), 2 + 10 + 0 + 20 + 4 + 30);
    EXPECT_EQ(creator->BlocksToBytes(3), 3 * 2352);
    EXPECT_DOUBLE_EQ(creator->BlocksToSeconds(75), 1.0);
}

TEST_F(AudioCDCreator, RemainingPayloadCountsBlocksOfEachSegmentAndTheStandardGaps)
{
    addFacts(-1.0, 10.0, 1764000);
    addFacts(3.0, 99.0, 1764000);  // the size decides, not the duration or the pause
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    EXPECT_EQ(seg->GetRemainingPayloadBytes(1, 359849), 842131248);
    EXPECT_EQ(seg->GetRemainingPayloadBytes(-2, 1500), 0) << "no tracks: no gaps";
    EXPECT_EQ(seg->GetRemainingPayloadBytes(0, 1000), (1000 - 1500 - 150) * 2352) << "too small: negative";
    addFacts(-1.0, 1.01, 0);  // no size: 75.75 blocks of duration, rounded up
    EXPECT_EQ(seg->GetRemainingPayloadBytes(0, 10000), std::int64_t(10000 - 1500 - 76 - 300) * 2352);

    creator->SetProject(nullptr);
    EXPECT_EQ(seg->GetRemainingPayloadBytes(1, 359849), 0);
}

// The write modes that the creator's option filter offers on a CD-R of a drive that can write
// disc-at-once, session-at-once and track-at-once.
class AudioCDCreatorOptions : public AudioCDCreator {
protected:
    std::vector<std::int32_t> writeModes(IMediaDiscImageCreator* creator)
    {
        auto provider = Ref<IOptionsFilterProviderAndListener>::adopt(
            creator->GetOptionsFilterProvider(writer.get(), kCdR));
        if (!provider)
            return {-1};
        auto filter = Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter());
        if (!filter)
            return {-2};
        return orbxtest::allowedOf(filter.get(), keyNumber(OptionKey::WriteMode), {0, 1, 2, 3});
    }
    Ref<orbxtest::CDWriterStub> writer = Ref<orbxtest::CDWriterStub>::adopt(
        new orbxtest::CDWriterStub(orbxtest::writerCaps({.dao = true, .sao = true, .tao = true})));
};

TEST_F(AudioCDCreatorOptions, PausesOfTheirOwnRuleOutTrackAtOnce)
{
    const std::vector<std::int32_t> finalising = {2, 3};
    const std::vector<std::int32_t> withoutTrackAtOnce = {2};
    auto first = addFacts(-1.0, 10.0, 0);
    auto second = addFacts(-1.0, 10.0, 0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    EXPECT_EQ(writeModes(creator.get()), finalising);

    seg->SetPauseTime(7.0);
    EXPECT_EQ(writeModes(creator.get()), withoutTrackAtOnce) << "a default other than 2 s";
    seg->SetPauseTime(2.0);
    EXPECT_EQ(writeModes(creator.get()), finalising);

    // The component tells of a pause before it stores it: the new value counts.
    second->SetPause(0.0);
    EXPECT_EQ(writeModes(creator.get()), withoutTrackAtOnce);
    second->SetPause(-1.0);
    EXPECT_EQ(writeModes(creator.get()), finalising);

    // And of a removal before it happens: the removed segment's pause no longer counts.
    first->SetPause(1.0);
    EXPECT_EQ(writeModes(creator.get()), withoutTrackAtOnce);
    audio->RemoveSegment(first.detach());
    EXPECT_EQ(writeModes(creator.get()), finalising);

    creator->SetProject(nullptr);
    EXPECT_EQ(writeModes(creator.get()), std::vector<std::int32_t>{-1}) << "no component: no provider";
}

// A disc in the drive of the chosen type and state.
class TargetDisc final : public orbxtest::CDRStub {
public:
    TargetDisc(std::int32_t type, bool blank, bool finalized, bool writable)
        : state_{type, blank, writable}, finalized_(finalized)
    {
    }
    orbx::IInterface* GetDiscInfo(std::int32_t kind, std::int32_t n) override
    {
        return kind == 2 && (n == 0 || n == iid::DiscType) ? new orbxtest::DiscTypeFake(state_) : nullptr;
    }
    std::int32_t GetDiscType() override { return state_.type; }
    bool IsBlank() override { return state_.blank; }
    bool IsFinalized() override { return finalized_; }
    bool IsErasable() override { return ORBX_IsDiscTypeEraseable(state_.type); }

private:
    orbxtest::DiscState state_;
    bool finalized_;
};

TEST_F(AudioCDCreator, TargetCheckAcceptsWriteableCdsAndNamesTheReasonOfARefusal)
{
    addFacts(-1.0, 10.0, 0);
    orbxtest::RecordingStatusDevice device;
    auto creator = creatorFor(&device);
    ASSERT_TRUE(creator);
    struct Row {
        const char* what;
        std::int32_t type;
        bool blank, finalized, writable;
        bool accepted;
        std::int32_t message;  // 0: none
        bool needsErase;
    };
    const Row rows[] = {
        {"blank CD-R", kCdR, true, false, true, true, 0, false},
        {"blank CD-RW", kCdRw, true, false, true, true, 0, false},
        {"CD-RW with a session", kCdRw, false, false, true, true, 0, true},
        {"finalised CD-RW", kCdRw, false, true, false, true, 0, true},
        {"DVD-R", kDvdMinusR, true, false, true, false, -82, false},
        {"CD-R with a session", kCdR, false, false, true, false, -78, false},
        {"finalised CD-R", kCdR, false, true, false, false, -77, false},
        {"blank CD that no mask takes", kCdRom, true, false, false, false, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        device.messages.clear();
        ORBX_SetLastError(0, nullptr);
        auto disc = Ref<ICDR>::adopt(new TargetDisc(r.type, r.blank, r.finalized, r.writable));
        EXPECT_EQ(creator->CheckTarget(disc.get()), r.accepted);
        EXPECT_EQ(creator->NeedsErase(disc.get()), r.needsErase);
        EXPECT_EQ(ORBX_GetLastError(), r.message);
        if (r.message == 0) {
            EXPECT_TRUE(device.messages.empty());
            continue;
        }
        ASSERT_EQ(device.messages.size(), 1u);
        const orbxtest::ReceivedMessage& m = device.messages[0];
        EXPECT_EQ(m.context1, 31);
        EXPECT_EQ(m.context2, 1);
        EXPECT_EQ(m.id, r.message);
        EXPECT_EQ(m.placeholderDT, r.type);
        EXPECT_EQ(m.bareDT, r.type);
    }

    // A device that filters the message still leaves the disc type in the last error.
    device.filterAll = true;
    device.messages.clear();
    auto dvd = Ref<ICDR>::adopt(new TargetDisc(kDvdMinusR, true, false, true));
    EXPECT_FALSE(creator->CheckTarget(dvd.get()));
    EXPECT_TRUE(device.messages.empty());
    EXPECT_EQ(ORBX_GetLastError(), -82);
    auto props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    std::int32_t dt = -1;
    ASSERT_TRUE(props && props->GetIntA("DT", &dt));
    EXPECT_EQ(dt, kDvdMinusR);
}

TEST_F(AudioCDCreator, FacesShareOneObjectAndTheFactoryKeepsOnlyAudioProjects)
{
    addFacts(-1.0, 1.0, 0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    void* out = nullptr;
    for (std::int32_t n : {0, 76, 106}) {
        EXPECT_TRUE(creator->QueryInterface(n, &out)) << n;
        EXPECT_EQ(out, static_cast<void*>(creator.get())) << n;
        creator->Release();
    }
    auto listener = queryAs<IAudioComponentListener>(creator.get(), 69);
    auto seg = segmented(creator.get());
    ASSERT_TRUE(listener && seg);
    EXPECT_NE(static_cast<void*>(listener.get()), static_cast<void*>(creator.get()));
    EXPECT_FALSE(creator->QueryInterface(99, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(creator->NeedsImageFile(nullptr));

    auto p = Ref<IProject>::adopt(creator->GetProject());
    EXPECT_EQ(p.get(), project.get());
    auto types = Ref<IAcceptableDiscTypes>::adopt(creator->GetAcceptableDiscTypes());
    EXPECT_TRUE(types);
    EXPECT_EQ(creator->GetImageKind(), 0);
    EXPECT_TRUE(creator->SetImageKind(1));
    EXPECT_EQ(creator->GetImageKind(), 1);

    EXPECT_EQ(creatorFactory->Create(nullptr, nullptr), nullptr);
    auto dataFactory = Ref<IFactory>::adopt(CreateDataDiscProjectFactory(manager));
    auto data = Ref<IProject>::adopt(static_cast<IProject*>(dataFactory->Create()));
    EXPECT_EQ(creatorFactory->Create(data.get(), nullptr), nullptr);
}

TEST_F(AudioCDCreator, HostsReachEachFaceThroughItsRawTable)
{
    using audiotest::callThis;
    addFacts(-1.0, 10.0, 0);
    addFacts(-1.0, 20.0, 0);
    auto creator = creatorFor();
    ASSERT_TRUE(creator);
    auto seg = segmented(creator.get());
    auto listener = queryAs<IAudioComponentListener>(creator.get(), iid::AudioComponentListener);
    ASSERT_TRUE(seg && listener);

    callThis<void, double>(seg.get(), 19, 4.0);
    EXPECT_EQ((callThis<double>(seg.get(), 20)), 4.0);
    EXPECT_EQ((callThis<std::int64_t, std::int32_t, std::uint64_t>(seg.get(), 18, 0, 3400)), 1000 * 2352);
    EXPECT_DOUBLE_EQ((callThis<double>(creator.get(), 18)), 2 + 10 + 4 + 20);
    EXPECT_DOUBLE_EQ((callThis<double, std::uint64_t>(creator.get(), 19, 150)), 2.0);
    EXPECT_EQ((callThis<std::int64_t>(seg.get(), 6)), std::int64_t(36 * 176400)) << "slot 6 on the second face too";
    EXPECT_FALSE((callThis<bool, void*>(creator.get(), 10, nullptr)));
    EXPECT_EQ((callThis<std::int32_t>(listener.get(), 0)), 4) << "one count for all faces";
    creator->Release();
    callThis<void, void*, void*, double>(listener.get(), 13, nullptr, nullptr, 1.0);

    // Slot 20 of the main face is the destructor: it detaches the creator from the component.
    listener.reset();
    seg.reset();
    callThis<void, std::uint32_t>(creator.detach(), 20, 1u);
    Ref<IAudioSegment>::adopt(audio->GetSegment(0))->SetPause(3.0);
}

} // namespace

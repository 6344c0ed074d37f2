// Out of memory on every road a host reaches: each allocation of an export or of a slot
// fails in turn, until the operation needs no more of them. No exception may leave it.
#include "FailingAllocations.h"
#include "PcmTestSource.h"
#include "PluginManTestSupport.h"

#include "audio/CDAudioStream.h"
#include "audio/CPluginMan.h"
#include "audio/FilterDescFactories.h"
#include "audio/IEqualizerFilterDesc.h"
#include "orbx/AudioExports.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IEncoder.h"
#include "orbx/IEnum.h"
#include "orbx/IFactory.h"
#include "orbx/IFilter.h"
#include "orbx/IMediaSourceInfo.h"
#include "orbx/INormalizeFilterDesc.h"
#include "orbx/IReadStream.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "orbx/IProject.h"
#include "orbx/ISegmentedDiscImageCreator.h"
#include "project/ProjectFactories.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace orbx;

namespace {

class OutOfMemory : public audiotest::AudioManagerTest {
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CPluginMan::instance().LoadDefaultPlugins(text(audiotest::programFolder()).get());
        CPluginMan::instance().LoadPlugin(text(audiotest::programFolder() + "test_modules\\orbxTestAdf.dll").get());
        // The test plug-in's source factory opens it: no file stream lies on the road.
        source = text("x-test:track3s");
    }
    void TearDown() override
    {
        source.reset();
        AudioManagerTest::TearDown();
    }

    // makeOperation sets up what the operation needs and returns it; the operation runs with
    // its n-th allocation failing, for every n until it runs through.
    static void walkMade(const char* name, const std::function<std::function<void()>()>& makeOperation)
    {
        SCOPED_TRACE(name);
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 20000);
            std::function<void()> operation = makeOperation();
            audiotest::failAllocation(n);
            bool threw = false;
            try {
                operation();
            } catch (...) {
                threw = true;
            }
            const bool failed = audiotest::allocationFailed();
            audiotest::failAllocation(-1);
            EXPECT_FALSE(threw) << "allocation " << n;
            if (!failed)
                break;
        }
    }
    static void walk(const char* name, const std::function<void()>& operation)
    {
        walkMade(name, [&] { return operation; });
    }
    // The same for an operation inside the library, which may throw: what it leaves behind is
    // for the caller to judge.
    static void walkThrowing(const std::function<void()>& operation)
    {
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 20000);
            audiotest::failAllocation(n);
            try {
                operation();
            } catch (const std::bad_alloc&) {
            }
            const bool failed = audiotest::allocationFailed();
            audiotest::failAllocation(-1);
            if (!failed)
                break;
        }
    }

    Ref<IString> source;
};

template <class T> void drop(T* object)
{
    if (object)
        object->Release();
}

TEST_F(OutOfMemory, NoExceptionLeavesAnAudioExport)
{
    const SoundFormat cd = kCDAudioFormat;
    const Ref<IString> folder = text(audiotest::programFolder());
    const Ref<IString> wavPlugin = text(audiotest::programFolder() + "orbxWAV.dll");
    walk("EnumSupportedAudioDecodingFileFormats", [] { drop(ORBX_Audio_EnumSupportedAudioDecodingFileFormats()); });
    walk("GetMediaSourceInfo", [&] { drop(ORBX_Audio_GetMediaSourceInfo(source.get(), 0)); });
    walk("CreateConstFormatSoundStream",
         [&] { drop(ORBX_Audio_CreateConstFormatSoundStream(source.get(), &cd, 0, nullptr)); });
    walk("CreateCDAudioStream", [&] { drop(ORBX_Audio_CreateCDAudioStream(source.get(), nullptr)); });
    walk("LoadPlugin", [&] { ORBX_Audio_LoadPlugin(wavPlugin.get()); });
    walk("LoadDefaultPlugins", [&] { ORBX_Audio_LoadDefaultPlugins(folder.get()); });
    walk("LoadPlugins", [&] { ORBX_Audio_LoadPlugins(folder.get()); });
    walk("RegisterIntegratedPlugins", [] { ORBX_Audio_RegisterIntegratedPlugins(); });
    walk("SetManager", [&] { ORBX_Audio_SetManager(manager); });
    walk("CreateAudioCDDiscImageCreatorFactory", [] {
        if (IInterface* factory = reinterpret_cast<IInterface*>(ORBX_Audio_CreateAudioCDDiscImageCreatorFactory()))
            factory->Release();
    });
}

TEST_F(OutOfMemory, ARegistrationThatRunsOutOfMemoryCanBeDoneAgainAndLeavesNothingTwice)
{
    // Each attempt fails at a later allocation, and the last one runs through: the manager
    // then holds each object once, as after a single registration with memory enough.
    CPluginMan plugins;
    walkThrowing([&] { plugins.RegisterIntegratedPlugins(); });
    EXPECT_EQ(plugins.encoderCount(), 1u);
    EXPECT_GE(plugins.filterCount(), 4u) << "the conversions and the normaliser";
    EXPECT_LE(plugins.filterCount(), 5u);
    EXPECT_EQ(plugins.RegisterIntegratedPlugins(), 0);

    const Ref<IString> adf = text(audiotest::programFolder() + "test_modules\\orbxTestAdf.dll");
    walkThrowing([&] { plugins.LoadPlugin(adf.get()); });
    EXPECT_EQ(plugins.sourceFactoryCount(), 1u);
    EXPECT_FALSE(plugins.LoadPlugin(adf.get())) << "recorded as loaded";
}

TEST_F(OutOfMemory, NoExceptionLeavesASlotOfTheFiltersEncoderOrDescriptions)
{
    std::vector<Ref<IFilter>> filters;
    for (const char* name : {"CONVERT2CDA", "NORMALIZE", "EQUALIZER"})
        if (auto filter = Ref<IFilter>::adopt(CPluginMan::instance().FindFilter(text(name).get())))
            filters.push_back(std::move(filter));
    ASSERT_GE(filters.size(), 2u);
    auto encoder = Ref<IEncoder>::adopt(CPluginMan::instance().FindEncoder(text("RAWENCODER").get()));
    ASSERT_TRUE(encoder);
    using audiotest::PcmTestSource;
    auto sourceOf = [] { return Ref<PcmTestSource>::adopt(new PcmTestSource(std::vector<std::int16_t>(2 * 4410, 100))); };
    for (const Ref<IFilter>& filter : filters) {
        walkMade(filter->GetName(), [&]() -> std::function<void()> {
            return [source = sourceOf(), &filter, &encoder] {
                IConstFormatSoundStream* stream = filter->CreateConstFormatStream(source.get());
                if (stream) {
                    for (std::uint32_t pass = 0; pass < stream->GetPassCount(); ++pass)
                        stream->RunPass(pass, nullptr, nullptr);
                    drop(encoder->Encode(stream, nullptr, nullptr));
                }
                drop(stream);
            };
        });
    }
    walkMade("the encoder's stream", [&]() -> std::function<void()> {
        return [source = sourceOf(), &encoder] {
            auto bytes = Ref<IReadStream>::adopt(encoder->Encode(source.get(), nullptr, nullptr));
            if (bytes) {
                std::uint8_t buffer[4096];
                bytes->Read(buffer, sizeof buffer);
                bytes->Skip(4096);
            }
        };
    });

    auto normalize = Ref<IFactory>::adopt(CreateNormalizeFilterFactory(manager));
    auto equalize = Ref<IFactory>::adopt(CreateEqualizerFilterFactory(manager));
    ASSERT_TRUE(normalize && equalize);
    const auto data = tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String("bass"), 3));
    for (IFactory* factory : {normalize.get(), equalize.get()}) {
        walk("a filter description", [&] {
            auto desc = Ref<IFilterDesc>::adopt(static_cast<IFilterDesc*>(static_cast<void*>(factory->Create())));
            if (!desc)
                return;
            if (auto eq = queryAs<IEqualizerFilterDesc>(desc.get(), iid::EqualizerFilterDesc))
                eq->SetEqualizerData(data);
            auto saved = Ref<IBLOBProperties>::adopt(desc->Save());
            if (saved)
                desc->Load(saved.get());
        });
    }
}

TEST_F(OutOfMemory, NoExceptionLeavesASlotOfTheAudioCDCreator)
{
    auto projects = Ref<IFactory>::adopt(CreateAudioDiscProjectFactory(manager));
    ASSERT_TRUE(projects);
    auto project = Ref<IProject>::adopt(static_cast<IProject*>(projects->Create()));
    ASSERT_TRUE(project);
    auto components = Ref<IEnum>::adopt(project->EnumComponents(wide(L"Audio").get()));
    ASSERT_TRUE(components && components->HasMore());
    auto audio = Ref<IAudioComponent>::adopt(static_cast<IAudioComponent*>(components->Next(iid::AudioComponent)));
    ASSERT_TRUE(audio);
    for (double pause : {-1.0, 3.0}) {
        auto segment = Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, source.get(), false));
        ASSERT_TRUE(segment);
        segment->SetPause(pause);
        segment->SetDuration(3.0);
    }
    auto factory = Ref<IDiscImageCreatorFactoryObject>::adopt(
        static_cast<IDiscImageCreatorFactoryObject*>(ORBX_Audio_CreateAudioCDDiscImageCreatorFactory()));
    ASSERT_TRUE(factory);
    walk("the creator", [&] {
        auto creator = Ref<IMediaDiscImageCreator>::adopt(
            static_cast<IMediaDiscImageCreator*>(factory->Create(project.get(), nullptr)));
        if (!creator)
            return;
        creator->GetImageSizeInBlocks();
        creator->GetTotalDuration();
        if (auto segmented = queryAs<ISegmentedDiscImageCreator>(creator.get(), iid::SegmentedDiscImageCreator)) {
            segmented->SetPauseTime(1.0);
            segmented->GetRemainingPayloadBytes(1, 360000);
        }
        drop(creator->GetOptionsFilterProvider(nullptr, 1));
        drop(creator->CreateDiscImage());
        creator->SetImageKind(1);
        creator->SetProject(nullptr);
    });
}

} // namespace

// The audio exports as a host sees them: orbx.dll loaded, its manager given to the audio and
// project sides, objects reached through raw slots.
#include "PluginManTestSupport.h"
#include "tests/core/OrbxDll.h"

#include "orbx/SoundFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using orbxtest::callSlot;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

constexpr std::int32_t kNormalizeFilterDesc = 188;
constexpr std::int32_t kEqualizerFilterDesc = 189;

class AudioExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t{1}, &manager));
    }
    void TearDown() override
    {
        dll.call<void>("ORBX_Audio_SetManager", static_cast<void*>(nullptr));
        if (manager)
            releaseSlot(manager);
    }

    void* text(const std::string& s) { return callSlot<void*>(manager, 26, s.c_str(), std::int32_t{-1}); }

    // The registry's Create (slot 3) for the type id; null when nothing is registered.
    void* createById(void* registry, const char* typeId)
    {
        void* id = text(typeId);
        void* made = callSlot<void*>(registry, 3, id);
        releaseSlot(id);
        return made;
    }

    orbxtest::OrbxDll dll;
    void* manager = nullptr;
};

TEST_F(AudioExports, SetManagerAddsNewFilterFactoriesOnEveryCallThatHasManagerAndRegistry)
{
    dll.call<void>("ORBX_Audio_SetManager", static_cast<void*>(nullptr));
    // Without the project registry the manager is stored and nothing is registered.
    dll.call<void>("ORBX_Audio_SetManager", manager);
    ASSERT_TRUE(dll.call<bool>("ORBX_Project_SetManager", manager));
    void* registry = dll.call<void*>("ORBX_Project_GetMultiFactory");
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(createById(registry, "audio.filter.normalize"), nullptr);

    struct Kind {
        const char* typeId;
        std::int32_t number;
    };
    for (const Kind& kind : {Kind{"audio.filter.normalize", kNormalizeFilterDesc},
                             Kind{"audio.filter.equalizer", kEqualizerFilterDesc}}) {
        SCOPED_TRACE(kind.typeId);
        for (int call = 0; call < 2; ++call) {
            dll.call<void>("ORBX_Audio_SetManager", manager);
            void* desc = createById(registry, kind.typeId);
            ASSERT_NE(desc, nullptr) << "call " << call;
            void* face = nullptr;
            EXPECT_TRUE(callSlot<bool>(desc, 2, kind.number, &face));
            EXPECT_EQ(face, desc);
            releaseSlot(face);
            EXPECT_EQ(takeNarrow(callSlot<void*>(desc, 4)), kind.typeId);
            // Removed, the id is free again until the next call registers a new factory.
            void* factory = callSlot<void*>(desc, 3);
            callSlot<void>(registry, 5, factory);
            releaseSlot(factory);
            EXPECT_EQ(releaseSlot(desc), 0);
            EXPECT_EQ(createById(registry, kind.typeId), nullptr);
        }
    }
    releaseSlot(registry);
}

TEST_F(AudioExports, CreatorFactoriesAreNewObjectsWithOneReference)
{
    using Make = void* (*)();
    auto make = dll.get<Make>("ORBX_Audio_CreateAudioCDDiscImageCreatorFactory");
    ASSERT_NE(make, nullptr);
    void* a = make();
    void* b = make();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    void* face = nullptr;
    EXPECT_TRUE(callSlot<bool>(a, 2, std::int32_t{99}, &face));
    EXPECT_EQ(face, a);
    releaseSlot(face);
    EXPECT_EQ(releaseSlot(a), 0);
    EXPECT_EQ(releaseSlot(b), 0);
}

TEST_F(AudioExports, SourceExportsIgnoreTheirUnusedArgumentsAndDeliverCDAudio)
{
    dll.call<void>("ORBX_Audio_SetManager", manager);
    void* plugin = text(audiotest::programFolder() + "orbxWAV.dll");
    ASSERT_TRUE(dll.call<bool>("ORBX_Audio_LoadPlugin", plugin));
    releaseSlot(plugin);
    const int integrated = dll.call<int>("ORBX_Audio_RegisterIntegratedPlugins");
    EXPECT_TRUE(integrated == 4 || integrated == 5) << integrated;
    EXPECT_EQ(dll.call<int>("ORBX_Audio_RegisterIntegratedPlugins"), 0);
    std::vector<std::int16_t> samples(2 * 44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(i * 7);
    const std::string path = audiotest::programFolder() + "audio_exports_1s.wav";
    audiotest::writeCdWav(path, samples);
    void* url = text(audiotest::fileUrl(path));

    for (std::int32_t reserved : {0, 0x7FFFFFFF, -1}) {
        void* info = dll.call<void*>("ORBX_Audio_GetMediaSourceInfo", url, reserved);
        ASSERT_NE(info, nullptr) << reserved;
        EXPECT_DOUBLE_EQ(callSlot<double>(info, 5), 1.0);
        releaseSlot(info);
    }
    const orbx::SoundFormat cd{2, 2, 44100};
    for (void* reserved : {static_cast<void*>(nullptr), reinterpret_cast<void*>(0x1234)}) {
        void* stream = dll.call<void*>("ORBX_Audio_CreateConstFormatSoundStream", url, &cd, std::uint32_t{0}, reserved);
        ASSERT_NE(stream, nullptr);
        releaseSlot(stream);
    }

    void* stream = dll.call<void*>("ORBX_Audio_CreateCDAudioStream", url, static_cast<void*>(nullptr));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(callSlot<std::uint64_t>(stream, 11), 176400u);
    std::vector<std::int16_t> read(samples.size());
    EXPECT_TRUE(callSlot<bool>(stream, 9, static_cast<void*>(read.data()), std::uint32_t{176400}));
    EXPECT_EQ(read, samples);
    releaseSlot(stream);
    releaseSlot(url);
    DeleteFileA(path.c_str());
}

} // namespace

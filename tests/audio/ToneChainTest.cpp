// The conversion and the raw encoder over a plug-in stream seen through the wrappers
// (orbxTestTone.dll): a stream without a constant format is measured by skipping across the
// DLL boundary, and its CD audio passes through to the encoder's bytes unchanged.
#include "audio/AudioManager.h"
#include "audio/CComAudioStreamWrapper.h"
#include "audio/CConvert2CDA_Filter_Impl.h"
#include "audio/CRawEncoder_Impl.h"
#include "orbx/IAudioStream.h"
#include "orbx/IURLSourceAudioStreamFactory.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

using namespace orbx;

namespace {

// A "plain" tone stream (0.1 s of 16-bit stereo 44,100 Hz, no constant format), wrapped.
ISoundStream* openPlainTone()
{
    static IURLSourceAudioStreamFactory* factory = [] {
        HMODULE dll = LoadLibraryW(L"orbxTestTone.dll");
        using Create = IURLSourceAudioStreamFactory* (*)();
        auto create = dll ? reinterpret_cast<Create>(reinterpret_cast<void*>(
                                GetProcAddress(dll, "CreateURLSourceAudioStreamFactory")))
                          : nullptr;
        return create ? create() : nullptr;
    }();
    IAudioStream* plugin = nullptr;
    if (!factory || !pluginSucceeded(factory->CreateStream(L"plain.tone", &plugin)) || !plugin)
        return nullptr;
    ISoundStream* wrapped = new CComAudioStreamWrapper(plugin);
    plugin->Release();
    return wrapped;
}

std::vector<std::uint8_t> readPlugin(ISoundStream* stream)
{
    std::vector<std::uint8_t> all, buffer(32768);
    while (!stream->IsEnd()) {
        std::uint32_t n = 0;
        if (!stream->Read(buffer.data(), std::uint32_t(buffer.size()), &n, nullptr) || n == 0)
            break;
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
    return all;
}

bool __cdecl keepFractions(void* context, float fraction)
{
    static_cast<std::vector<float>*>(context)->push_back(fraction);
    return true;
}

TEST(ToneChain, APlainPluginStreamIsMeasuredAndPassedThrough)
{
    void* made = nullptr;
    ASSERT_TRUE(ORBX_CreateManager(1, &made));
    auto* manager = static_cast<IManager*>(made);
    SetAudioManager(manager);

    ISoundStream* reference = openPlainTone();
    ASSERT_NE(reference, nullptr);
    std::vector<std::uint8_t> expected = readPlugin(reference);
    reference->Release();
    ASSERT_EQ(expected.size(), 17640u);

    ISoundStream* tone = openPlainTone();
    void* out = nullptr;
    ASSERT_FALSE(tone->QueryInterface(iid::ConstFormatSoundStream, &out)) << "the length must be measured";
    auto* filter = new CConvert2CDA_Filter_Impl(true);
    IConstFormatSoundStream* cd = filter->CreateConstFormatStream(tone);
    filter->Release();
    tone->Release();
    auto* encoder = new CRawEncoder_Impl;
    std::vector<float> fractions;
    IReadStream* bytes = encoder->Encode(cd, &fractions, keepFractions);
    encoder->Release();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(cd->GetSize(), 17640u);
    // Five pieces of at most 4,096 bytes, 100 ms in all.
    ASSERT_EQ(fractions.size(), 5u);
    EXPECT_EQ(fractions[0], 0.0f);
    EXPECT_NEAR(fractions[4], 4 * 1024 / 4410.0, 1e-4);

    std::vector<std::uint8_t> got(std::size_t(bytes->GetSize()));
    got.resize(bytes->Read(got.data(), std::uint32_t(got.size())));
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(bytes->HasFailed());
    bytes->Release();
    cd->Release();

    SetAudioManager(nullptr);
    manager->Release();
    ORBX_Cleanup();
}

} // namespace

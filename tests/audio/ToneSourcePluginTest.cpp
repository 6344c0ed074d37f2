// A source-factory plug-in of the IUnknown style (orbxTestTone.dll, a test plug-in) loaded as
// the plug-in manager loads it: its format list, and its streams seen through the wrappers,
// the progress object crossing the DLL boundary in both directions.
#include "AudioTestSupport.h"

#include "audio/CComAudioStreamWrapper.h"
#include "audio/CComConstFormatAudioStreamWrapper.h"
#include "orbx/IAudioFormatDescription.h"
#include "orbx/IAudioFormatList.h"
#include "orbx/IConstFormatAudioStream.h"
#include "orbx/IURLSourceAudioStreamFactory.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace orbx;
using audiotest::callStd;

namespace {

// Loads the DLL and makes the factory once; the static keeps the result for later calls, a null
// after a failure included. Neither the factory nor the module is given back here.
IURLSourceAudioStreamFactory* toneFactory()
{
    static IURLSourceAudioStreamFactory* factory = [] {
        HMODULE dll = LoadLibraryW(L"orbxTestTone.dll");
        if (!dll)
            return static_cast<IURLSourceAudioStreamFactory*>(nullptr);
        using Create = IURLSourceAudioStreamFactory* (*)();
        auto create = reinterpret_cast<Create>(
            reinterpret_cast<void*>(GetProcAddress(dll, "CreateURLSourceAudioStreamFactory")));
        return create ? create() : nullptr;
    }();
    return factory;
}

// The plug-in's stream for name, wrapped as the plug-in manager wraps it: the constant-format
// wrapper when the stream answers IConstFormatAudioStream.
ISoundStream* open(const wchar_t* name)
{
    // Needs a factory that is not null, which the fixture's SetUp checks.
    IAudioStream* plugin = nullptr;
    if (!pluginSucceeded(toneFactory()->CreateStream(name, &plugin)) || !plugin)
        return nullptr;
    ISoundStream* wrapped;
    void* constFormat = nullptr;
    if (pluginSucceeded(plugin->QueryInterface(guid::ConstFormatAudioStream, &constFormat)) && constFormat) {
        auto* c = static_cast<IConstFormatAudioStream*>(constFormat);
        wrapped = static_cast<IConstFormatSoundStream*>(new CComConstFormatAudioStreamWrapper(plugin, c));
        c->Release();
    } else {
        wrapped = new CComAudioStreamWrapper(plugin);
    }
    // The references from CreateStream and QueryInterface are given back once the wrapper exists,
    // so the wrapper has to hold its own for the stream to stay usable.
    plugin->Release();
    return wrapped;
}

// Asks twice: with a null buffer for the length, then with a buffer of that many characters. The
// result is read as a terminated string, so the length must count the terminator: "tone" takes 5.
// A negative which picks the name, any other value the extension at that index. A failure gives a
// marker text, so the caller's comparison reports it.
std::wstring text(IAudioFormatDescription* d, int which)
{
    std::int32_t length = 0;
    auto get = [&](wchar_t* buffer) {
        return which < 0 ? d->GetName(buffer, &length) : d->GetExtension(which, buffer, &length);
    };
    if (!pluginSucceeded(get(nullptr)) || length < 1)
        return L"<none>";
    std::vector<wchar_t> buffer(length);
    if (!pluginSucceeded(get(buffer.data())))
        return L"<failed>";
    return buffer.data();
}

// A failed assertion in SetUp keeps the test body from running with a null factory.
class ToneSourcePlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(toneFactory(), nullptr) << "orbxTestTone.dll or its entry point missing"; }
};

// Calling by slot number checks the binary layout: 0 to 2 are the IUnknown methods, so 2 is
// Release, and each interface's own methods start at 3.
TEST_F(ToneSourcePlugin, FormatListBySlots)
{
    void* out = nullptr;
    ASSERT_EQ(callStd<PluginStatus>(toneFactory(), 0, &guid::AudioFormatList, &out), kPluginOk);
    auto* list = static_cast<IAudioFormatList*>(out);
    std::int32_t count = 0;
    EXPECT_EQ(callStd<PluginStatus>(list, 3, &count), kPluginOk);
    EXPECT_EQ(count, 1);
    void* d = nullptr;
    ASSERT_EQ(callStd<PluginStatus>(list, 4, std::int32_t(0), &d), kPluginOk);
    auto* description = static_cast<IAudioFormatDescription*>(d);
    EXPECT_EQ(text(description, -1), L"Test tone");
    std::int32_t extensions = 0;
    EXPECT_EQ(callStd<PluginStatus>(description, 4, &extensions), kPluginOk);
    EXPECT_EQ(extensions, 1);
    EXPECT_EQ(text(description, 0), L"tone");
    EXPECT_EQ(callStd<std::uint32_t>(description, 2), 0u);
    EXPECT_EQ(callStd<std::uint32_t>(list, 2), 1u) << "the factory keeps its creator's reference";
}

TEST_F(ToneSourcePlugin, StreamsThroughTheWrappers)
{
    ISoundStream* s = open(L"tone");
    ASSERT_NE(s, nullptr);
    void* out = nullptr;
    ASSERT_TRUE(s->QueryInterface(10004, &out));
    auto* c = static_cast<IConstFormatSoundStream*>(out);
    EXPECT_EQ(c->format(), kCDAudioFormat);
    c->Release();
    EXPECT_TRUE(s->IsValid());
    // 0.1 s * 44,100 frames * 4 bytes = 17,640 bytes, which is also the 100 ms below.
    EXPECT_EQ(s->GetSize(), 17640u);
    EXPECT_EQ(s->GetDurationMs(), 100u);
    EXPECT_EQ(s->GetPassCount(), 1u);
    std::vector<std::uint8_t> buffer(32768);
    std::uint64_t total = 0;
    while (!s->IsEnd()) {
        std::uint32_t n = 0;
        SoundFormat f{};
        ASSERT_TRUE(s->Read(buffer.data(), std::uint32_t(buffer.size()), &n, &f));
        // A read that succeeds with 0 bytes before the end would otherwise keep this loop running
        // forever.
        ASSERT_GT(n, 0u);
        EXPECT_EQ(f, kCDAudioFormat);
        total += n;
    }
    EXPECT_EQ(total, 17640u);
    EXPECT_FALSE(s->HasFailed());
    // An answer of 0 shows that neither the format query nor the reads left a reference behind.
    EXPECT_EQ(s->Release(), 0);

    ISoundStream* plain = open(L"tone.plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->QueryInterface(10004, &out)) << "a plain plug-in stream gets the plain wrapper";
    plain->Release();
}

// Each of these streams departs from the normal one in its own way; the wrapper must still be made
// and give a definite answer.
TEST_F(ToneSourcePlugin, MisbehavingStreams)
{
    ISoundStream* twelve = open(L"tone.12bit");
    ASSERT_NE(twelve, nullptr);
    std::uint8_t buffer[64];
    std::uint32_t n = 0;
    SoundFormat f{};
    EXPECT_TRUE(twelve->Read(buffer, sizeof buffer, &n, &f));
    EXPECT_EQ(f, (SoundFormat{1, 1, 8000})) << "12 bits read as 1 byte";
    twelve->Release();

    ISoundStream* noEnd = open(L"tone.noend");
    ASSERT_NE(noEnd, nullptr);
    // Answering the end together with the failure lets a loop on IsEnd stop.
    EXPECT_TRUE(noEnd->IsEnd());
    EXPECT_TRUE(noEnd->HasFailed());
    noEnd->Release();

    ISoundStream* badSize = open(L"tone.badsize");
    ASSERT_NE(badSize, nullptr);
    EXPECT_EQ(badSize->GetSize(), 17640u) << "what the plug-in wrote, whatever its status";
    EXPECT_EQ(badSize->GetDurationMs(), 100u);
    badSize->Release();

    ISoundStream* invalid = open(L"tone.invalid");
    ASSERT_NE(invalid, nullptr);
    EXPECT_FALSE(invalid->IsValid());
    invalid->Release();
}

struct Reports {
    std::vector<float> fractions;
    bool stopAt1 = false;
};

// The fraction is stored before the decision, so the one that stops the work is recorded too. With
// stopAt1 set, 0.5 goes on and 1.0 stops; without it nothing stops.
bool __cdecl collect(void* context, float fraction)
{
    auto* r = static_cast<Reports*>(context);
    r->fractions.push_back(fraction);
    return !(r->stopAt1 && fraction >= 1.0f);
}

TEST_F(ToneSourcePlugin, ProgressCrossesTheBoundary)
{
    ISoundStream* s = open(L"tone");
    ASSERT_NE(s, nullptr);
    Reports reports;
    EXPECT_TRUE(s->Prepare(&reports, &collect));
    EXPECT_TRUE(s->RunPass(0, &reports, &collect));
    // Prepare and RunPass each report 0.5 and 1.0, and the shared context collects them in call
    // order.
    EXPECT_EQ(reports.fractions, (std::vector<float>{0.5f, 1.0f, 0.5f, 1.0f}));
    reports.stopAt1 = true;
    EXPECT_FALSE(s->RunPass(0, &reports, &collect)) << "the callback's stop reaches the plug-in";
    // stopAt1 is still set, but without a callback nothing consults it.
    EXPECT_TRUE(s->Prepare(nullptr, nullptr)) << "without a callback the plug-in goes on";
    s->Release();
}

} // namespace

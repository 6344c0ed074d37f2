// The streams over tonekit.dll when the module is missing or one of its variants. CTest runs
// this program from a folder holding one variant (or none) and names the variant in
// ORBX_TONEKIT_VARIANT; run from the build's own folder these tests skip.
#include "PcmTestSource.h"
#include "TonekitTestSupport.h"

#include "audio/CDAudioStream.h"
#include "audio/CEqualizerFilter.h"
#include "audio/CEqualizerFilterSoundStream.h"
#include "audio/CNormalizeEx_Filter_Impl.h"
#include "audio/CPluginMan.h"
#include "audio/AudioManager.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"
#include "core/Win32.h"
#include "tavu/CObject.h"
#include "tavu/mutex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace orbx;
using audiotest::PcmTestSource;
using audiotest::stereoSine;
using audiotest::TonekitLog;

namespace {

// The variant this run is over, or empty.
std::string variant()
{
    // getenv answers null for a variable that is not set, and a std::string must not be built from
    // null.
    const char* name = std::getenv("ORBX_TONEKIT_VARIANT");
    return name ? name : "";
}

// What is expected over one variant. The flags are independent: init_fails gives a normalising
// stream that reports no failure at first and fails in RunPass, while null_equalizer leaves
// normalising whole and breaks just the equaliser.
struct VariantCase {
    const char* name;
    bool normalizeFailsAtOnce;  // HasFailed of a new tonekit normalising stream
    bool passSucceeds;          // its RunPass(0)
    bool equalizerUsable;
};

// Every variant: where the analyser is missing, the conversion or the equaliser, and what
// an init answering 1 breaks.
const VariantCase kVariants[] = {
    {"absent", true, false, false},          {"null_analyser", true, false, true},
    {"init_fails", false, false, false},     {"no_convert", true, false, true},
    {"null_equalizer", false, true, false},  {"no_equalizer", false, true, false},
    {"eq_blocks", false, true, true},        {"eq_process_fails", false, true, true},
};

// Null when the variable is unset or names no row, so the tests assert on it before use. The
// pointer leads into the static table and needs no release.
const VariantCase* thisVariant()
{
    for (const VariantCase& c : kVariants)
        if (variant() == c.name)
            return &c;
    return nullptr;
}

tavu::P<CEqualizerData> data(std::int32_t preset)
{
    return tavu::P<CEqualizerData>::adopt(new CEqualizerData(tavu::String(""), preset));
}

// A null module means the running program. The + 1 keeps the trailing separator, so a relative
// path can be appended at once: C:\a\b.dll gives C:\a\.
std::wstring folderOf(HMODULE module)
{
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    std::wstring text(path, n);
    return text.substr(0, text.find_last_of(L"\\/") + 1);
}

} // namespace

TEST(TonekitVariantPair, NormalizeStreamOverTheVariant)
{
    const VariantCase* c = thisVariant();
    ASSERT_NE(c, nullptr) << "run from a variant's folder by CTest";
    auto* source = new PcmTestSource(std::vector<std::int16_t>(44100, 1000));
    CNormalizeEx_Filter_Impl filter;
    // Availability does not promise a working stream: for no_convert it is true although the
    // stream has failed from the start.
    EXPECT_EQ(filter.IsAvailable(), variant() != "absent");
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->HasFailed(), c->normalizeFailsAtOnce);
    EXPECT_EQ(stream->RunPass(0, nullptr, nullptr), c->passSucceeds);
    if (!c->passSucceeds) {
        EXPECT_EQ(static_cast<CNormalizeEx_Filter_Impl::CSoundStream_Impl*>(stream)->gain(), 67500);
    }
    stream->Release();
    source->Release();
}

TEST(TonekitVariantPair, EqualizerStreamOverTheVariant)
{
    const VariantCase* c = thisVariant();
    ASSERT_NE(c, nullptr) << "run from a variant's folder by CTest";
    const std::vector<std::int16_t> samples = stereoSine(20000, 4096);
    auto* source = new PcmTestSource(samples);
    CEqualizerFilter filter;
    EXPECT_EQ(filter.IsAvailable(), variant() != "absent");
    filter.SetEqualizerData(data(1));
    // Both ways to create a stream must behave alike, and both must give an object of this class,
    // which the downcast relies on.
    for (bool withData : {false, true}) {
        SCOPED_TRACE(withData);
        auto* stream = static_cast<CEqualizerFilterSoundStream*>(
            withData ? filter.CreateConstFormatStream(source)
                     : filter.CreateStream(static_cast<IConstFormatSoundStream*>(source)));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->HasFailed(), !c->equalizerUsable);
        if (!c->equalizerUsable) {
            std::vector<std::int16_t> buffer(1024);
            // Starts at 9 so that the 0 expected below can come only from Read itself.
            std::uint32_t n = 9;
            EXPECT_FALSE(stream->Read(buffer.data(), 2048, &n, nullptr));
            EXPECT_EQ(n, 0u);
            EXPECT_FALSE(stream->Skip(&n, nullptr));
            EXPECT_FALSE(stream->Rewind());
            EXPECT_EQ(stream->GetEqualizerData(), nullptr);
            EXPECT_EQ(source->reads, 0) << "nothing is read from the source";
        }
        stream->Release();
    }
    source->Release();

    // Loaded once, from beside the program and never from the current folder or PATH, and
    // kept when every object over it is gone.
    HMODULE module = GetModuleHandleW(L"tonekit.dll");
    // GetModuleHandleW neither loads the module nor adds a reference, so it shows just what the
    // filters have loaded.
    if (variant() == "absent") {
        EXPECT_EQ(module, nullptr);
    } else {
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(folderOf(module), folderOf(nullptr));
        EXPECT_TRUE(filter.IsAvailable());
        EXPECT_EQ(GetModuleHandleW(L"tonekit.dll"), module);
    }
}

TEST(TonekitVariantPair, IntegratedFiltersAndTheChainWithoutTheModule)
{
    const VariantCase* c = thisVariant();
    ASSERT_NE(c, nullptr) << "run from a variant's folder by CTest";
    void* made = nullptr;
    ASSERT_TRUE(ORBX_CreateManager(1, &made));
    auto* manager = static_cast<IManager*>(made);
    SetAudioManager(manager);
    {
        Ref<IString> none = Ref<IString>::adopt(manager->CreateString("", -1));
        // A local object apart from CPluginMan::instance(), so the count of 4 further down starts
        // afresh. One built-in plug-in needs the module: 4 load without it, 5 with it. The second
        // call finds nothing left to add.
        CPluginMan plugins;
        EXPECT_EQ(plugins.LoadDefaultPlugins(none.get()), variant() == "absent" ? 4 : 5);
        EXPECT_EQ(plugins.LoadDefaultPlugins(none.get()), 0);
    }
    // The chain below is for the absent module only. This way out repeats the closing steps, since
    // no fixture does them.
    if (variant() != "absent") {
        SetAudioManager(nullptr);
        manager->Release();
        ORBX_Cleanup();
        return;
    }
    {
        // The test libraries lie two folders up, beside the build's programs.
        std::wstring folder = folderOf(nullptr) + L"..\\..\\test_modules\\orbxTestAdf.dll";
        Ref<IString> module = Ref<IString>::adopt(manager->CreateStringW(folder.c_str(), -1));
        ASSERT_TRUE(CPluginMan::instance().LoadPlugin(module.get()));
        EXPECT_EQ(CPluginMan::instance().RegisterIntegratedPlugins(), 4);
        Ref<IString> source = Ref<IString>::adopt(manager->CreateString("x-test:track3s", -1));
        // No "EQUALIZER": that step is left out; the built-in normaliser runs its own rule.
        Ref<IReadStream> stream = Ref<IReadStream>::adopt(CreateCDAudioReadStream(
            source.get(), CDAudioStreamFlags::Equalize | CDAudioStreamFlags::Normalize, CDAudioStreamOptions{}, nullptr));
        ASSERT_TRUE(stream);
        // 3 s * 44,100 frames * 4 bytes = 529,200 bytes; the filter steps must not change the
        // length.
        EXPECT_EQ(stream->GetSize(), 3u * 176400);
    }
    SetAudioManager(nullptr);
    manager->Release();
    ORBX_Cleanup();
}

TEST(TonekitVariantPair, FailingProcessFailsThatReadOnly)
{
    ASSERT_EQ(variant(), "eq_process_fails") << "run from the eq_process_fails folder by CTest";
    const std::vector<std::int16_t> samples = stereoSine(20000, 3 * 1024);
    auto* source = new PcmTestSource(samples, kCDAudioFormat, 4096);
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(1));
    IConstFormatSoundStream* stream = filter.CreateConstFormatStream(source);
    std::vector<std::int16_t> buffer(2048);
    std::uint32_t n = 0;
    EXPECT_FALSE(stream->Read(buffer.data(), 4096, &n, nullptr));
    EXPECT_FALSE(stream->HasFailed());
    // The failed read has already used up the source's first 4096 bytes, or 2048 samples, so this
    // one delivers the second chunk and does not repeat the first. Index 1 therefore matches
    // sample 2049, halved by preset 1.
    ASSERT_TRUE(stream->Read(buffer.data(), 4096, &n, nullptr));
    ASSERT_EQ(n, 4096u);
    EXPECT_EQ(buffer[1], samples[2048 + 1] / 2);
    stream->Release();
    source->Release();
}

namespace {

// A mutex that tells, by an event, when a thread finds it held by another; it then waits
// for it as the mutex it wraps does.
class WatchedMutex final : public tavu::CObject, public virtual tavu::IMutex {
public:
    WatchedMutex(tavu::P<tavu::IMutex> inner, HANDLE contended) : inner_(std::move(inner)), contended_(contended) {}
    void lock() override
    {
        // A try without waiting tells whether the lock is free. If it is not, the event must be
        // set before the blocking call, because afterwards this thread can no longer report that
        // it waits.
        if (inner_->tryLock(0))
            return;
        SetEvent(contended_);
        inner_->lock();
    }
    void unlock() override { inner_->unlock(); }
    bool tryLock(std::uint32_t timeoutMs) override { return inner_->tryLock(timeoutMs); }

private:
    tavu::P<tavu::IMutex> inner_;
    HANDLE contended_;
};

// Wraps the mutexes it creates and passes global ones through unwatched. The event handle is
// borrowed: the test closes it.
class WatchedMutexFactory final : public tavu::CObject, public virtual tavu::IMutexFactory {
public:
    WatchedMutexFactory(tavu::P<tavu::IMutexFactory> inner, HANDLE contended)
        : inner_(std::move(inner)), contended_(contended)
    {
    }
    tavu::P<tavu::IMutex> createMutex() override
    {
        return tavu::P<tavu::IMutex>::adopt(new WatchedMutex(inner_->createMutex(), contended_));
    }
    tavu::P<tavu::IMutex> createGlobalMutex(const tavu::String& name) override
    {
        return inner_->createGlobalMutex(name);
    }

private:
    tavu::P<tavu::IMutexFactory> inner_;
    HANDLE contended_;
};

// The process id keeps programs running side by side from sharing an event. Manual reset leaves it
// set once signalled, so a wait that begins late still returns.
HANDLE namedEvent(const char* base)
{
    std::string name = std::string(base) + std::to_string(GetCurrentProcessId());
    return CreateEventA(nullptr, TRUE, FALSE, name.c_str());
}

} // namespace

TEST(TonekitVariantPair, NewDataWaitsForTheChunkInProgress)
{
    ASSERT_EQ(variant(), "eq_blocks") << "run from the eq_blocks folder by CTest";
    TonekitLog log;
    // The module's first process call signals `entered` and waits for `release`.
    HANDLE entered = namedEvent("orbx_tonekit_entered_");
    HANDLE release = namedEvent("orbx_tonekit_release_");
    HANDLE contended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE setterDone = CreateEventA(nullptr, TRUE, FALSE, nullptr);

    // Two chunks of 16384 frames, each 32768 samples or 65536 bytes, so that one Read takes one
    // chunk.
    const std::vector<std::int16_t> samples = stereoSine(30000, 2 * 16384);
    auto* source = new PcmTestSource(samples, kCDAudioFormat, 65536);
    CEqualizerFilter filter;
    filter.SetEqualizerData(data(0));
    tavu::P<tavu::IMutexFactory> saved = tavu::getMutexFactory();
    // The watching factory is in place only while the stream is made, so that the lock created
    // then is watched. The previous factory is put back straight after.
    tavu::getMutexFactory() = tavu::P<tavu::IMutexFactory>::adopt(new WatchedMutexFactory(saved, contended));
    auto* stream = static_cast<CEqualizerFilterSoundStream*>(filter.CreateConstFormatStream(source));
    tavu::getMutexFactory() = saved;
    ASSERT_FALSE(stream->HasFailed());

    std::vector<std::int16_t> first(32768);
    std::thread reader([&] {
        std::uint32_t n = 0;
        EXPECT_TRUE(stream->Read(first.data(), 65536, &n, nullptr));
    });
    // From here the reader is inside the module's process call. A setter started earlier could
    // take the lock first, and the wait under test would not occur.
    ASSERT_EQ(WaitForSingleObject(entered, INFINITE), WAIT_OBJECT_0);
    std::thread setter([&] {
        stream->SetEqualizerData(data(1));
        SetEvent(setterDone);
    });
    // Either the setter finds the chunk's lock held, or it got through while the chunk was
    // still being equalised.
    HANDLE waitFor[] = {contended, setterDone};
    // Returns on either event, and reports the lower index if both are set. Waiting for contended
    // alone would hang the test if the setter did not block.
    DWORD which = WaitForMultipleObjects(2, waitFor, FALSE, INFINITE);
    EXPECT_EQ(which, WAIT_OBJECT_0) << "SetEqualizerData did not wait for the chunk in progress";
    // The reader cannot finish before this, so it must be reached even after a failed check. That
    // is why the check above is an EXPECT: an ASSERT would return with joinable threads, whose
    // destructors end the program.
    SetEvent(release);
    reader.join();
    setter.join();

    // Preset 0 leaves the samples unchanged here, so the first chunk must equal the source.
    EXPECT_EQ(std::vector<std::int16_t>(samples.begin(), samples.begin() + 32768), first)
        << "the chunk in progress keeps the old preset";
    std::vector<std::int16_t> second(32768);
    std::uint32_t n = 0;
    ASSERT_TRUE(stream->Read(second.data(), 65536, &n, nullptr));
    // Sample 101 of this chunk is the source's 32768 + 101 = 32869, halved by preset 1.
    EXPECT_EQ(second[101], samples[32768 + 101] / 2) << "the next chunk uses the new preset";
    std::vector<std::string> lines = log.lines();
    std::vector<std::string> order;
    for (const std::string& line : lines)
        if (line == "eq released" || line == "eq preset 1")
            order.push_back(line);
    // The old equaliser must be given back before the new preset is set, and each must happen just
    // once.
    EXPECT_EQ(order, (std::vector<std::string>{"eq released", "eq preset 1"}));
    // The stream goes before the handles are closed, as its watched mutex still holds the
    // contended event.
    stream->Release();
    source->Release();
    CloseHandle(entered);
    CloseHandle(release);
    CloseHandle(contended);
    CloseHandle(setterDone);
}

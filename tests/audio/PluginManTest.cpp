// The plug-in manager over the real plug-in libraries: orbxWAV.dll and tonekit.dll beside the
// test program, and the test libraries of bin/test_modules that differ only in what they
// export. Each test uses a manager of its own, as a fresh process would.
#include "AudioTestSupport.h"
#include "PluginManTestSupport.h"

#include "audio/CConvert2CDA_Filter_Impl.h"
#include "audio/CPluginMan.h"
#include "orbx/IDecoder.h"
#include "orbx/IEncoder.h"
#include "orbx/IFilter.h"
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/ISoundStream.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IFileFormat.h"
#include "orbx/IMediaSourceInfo.h"

#include <optional>
#include <string>
#include <vector>

using namespace orbx;
using audiotest::programFolder;

namespace {

class PluginMan : public audiotest::AudioManagerTest {
protected:
    Ref<IString> module(const char* name) { return text(programFolder() + "test_modules\\" + name); }

    static std::string moduleLog(const char* dll)
    {
        HMODULE module = GetModuleHandleA(dll);
        using Log = const char* (*)();
        auto log = module ? reinterpret_cast<Log>(reinterpret_cast<void*>(GetProcAddress(module, "TestModuleLog")))
                          : nullptr;
        return log ? log() : "";
    }

    // A temporary file name of this process.
    static std::string tempFile(const char* name)
    {
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        return std::string(folder) + "orbx_pluginman_" + std::to_string(GetCurrentProcessId()) + "_" + name;
    }

    static std::vector<std::string> strings(IEnum* items)
    {
        std::vector<std::string> out;
        while (items->HasMore()) {
            auto* s = static_cast<IString*>(items->Next(iid::String));
            out.push_back(s ? s->GetA() : "?");
            if (s)
                s->Release();
        }
        return out;
    }
};

// Counts the conversion streams it makes; they are those of the built-in conversion.
class CountingConversion final : public TAudioObject_Impl<CountingConversion, IFilter, iid::Filter> {
public:
    ISoundStream* CreateStream(ISoundStream* s) override { return inner_->CreateStream(s); }
    ISoundStream* CreateStream(IConstFormatSoundStream* s) override { return inner_->CreateStream(s); }
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* s) override
    {
        ++made;
        return inner_->CreateConstFormatStream(s);
    }
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* s) override
    {
        return inner_->CreateConstFormatStream(s);
    }
    const char* GetName() override { return "convert2cda"; }
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }  // slot 8
    ~CountingConversion() { inner_->Release(); }

    int made = 0;

private:
    IFilter* inner_ = new CConvert2CDA_Filter_Impl(false);
};

} // namespace

TEST_F(PluginMan, DefaultPluginsComeFromTheFolderGivenOrTheProgramsOwn)
{
    std::string bin = programFolder();
    std::string withoutSlash = bin.substr(0, bin.size() - 1);
    struct Case {
        const char* name;
        std::optional<std::string> folder;  // none: null, the program's folder
        int first;
        std::size_t decoders;
    };
    const Case cases[] = {
        {"empty text", std::string(), 5, 0},
        {"folder without separator", withoutSlash, 6, 1},
        {"folder with backslash", bin, 6, 1},
        {"folder with slash", withoutSlash + "/", 6, 1},
        {"null", std::nullopt, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPluginMan plugins;
        Ref<IString> folder = c.folder ? text(*c.folder) : Ref<IString>();
        EXPECT_EQ(plugins.LoadDefaultPlugins(folder.get()), c.first);
        EXPECT_EQ(plugins.decoderCount(), c.decoders);
        EXPECT_EQ(plugins.LoadDefaultPlugins(folder.get()), 0) << "registered once";
        EXPECT_EQ(plugins.decoderCount(), c.decoders);
    }
}

TEST_F(PluginMan, IntegratedPluginsAreFoundByNameInAnyCase)
{
    CPluginMan plugins;
    EXPECT_EQ(plugins.RegisterIntegratedPlugins(), 5);
    EXPECT_EQ(plugins.RegisterIntegratedPlugins(), 0);
    for (const char* name : {"CONVERT2CDA", "StrictConvert2CDA", "normalize", "Equalizer"}) {
        Ref<IFilter> filter = Ref<IFilter>::adopt(plugins.FindFilter(text(name).get()));
        ASSERT_TRUE(filter) << name;
        EXPECT_STRCASEEQ(filter->GetName(), name);
    }
    void* out = nullptr;
    Ref<IFilter> normalize = Ref<IFilter>::adopt(plugins.FindFilter(text("NORMALIZE").get()));
    EXPECT_TRUE(normalize->QueryInterface(iid::NormalizeFilter, &out)) << "the tonekit one";
    normalize->Release();
    Ref<IEncoder> raw = Ref<IEncoder>::adopt(plugins.FindEncoder(text("rawencoder").get()));
    ASSERT_TRUE(raw);
    EXPECT_STREQ(raw->GetName(), "RAWENCODER");
    EXPECT_EQ(plugins.FindFilter(text("CONVERT").get()), nullptr);
    EXPECT_EQ(plugins.FindEncoder(text("").get()), nullptr);
}

TEST_F(PluginMan, EntryPointsOfTheTestLibraries)
{
    CPluginMan plugins;
    EXPECT_TRUE(plugins.LoadPlugin(module("orbxTestAdf.dll").get()));
    EXPECT_EQ(plugins.sourceFactoryCount(), 1u);
    EXPECT_EQ(moduleLog("orbxTestAdf.dll").find("ADF_CreateAudioSource;"), 0u);

    EXPECT_TRUE(plugins.LoadPlugin(module("orbxTestBoth.dll").get()));
    EXPECT_EQ(plugins.sourceFactoryCount(), 2u);
    EXPECT_EQ(moduleLog("orbxTestBoth.dll"), "CreateURLSourceAudioStreamFactory;")
        << "the second source entry point is never called";
    // The same library again: refused, and its second load undone.
    EXPECT_FALSE(plugins.LoadPlugin(module("orbxTestBoth.dll").get()));
    EXPECT_EQ(plugins.sourceFactoryCount(), 2u);
    EXPECT_EQ(moduleLog("orbxTestBoth.dll"), "CreateURLSourceAudioStreamFactory;");
    // One load is left: one release unloads it (the manager's factory from it is not used
    // again).
    int releases = 0;
    for (HMODULE both; (both = GetModuleHandleA("orbxTestBoth.dll")) && releases < 5; ++releases)
        FreeLibrary(both);
    EXPECT_EQ(releases, 1);

    EXPECT_FALSE(plugins.LoadPlugin(module("orbxTestNone.dll").get()));
    EXPECT_EQ(GetModuleHandleA("orbxTestNone.dll"), nullptr) << "unloaded again";
    EXPECT_FALSE(plugins.LoadPlugin(module("orbxNoSuchLibrary.dll").get()));
    EXPECT_FALSE(plugins.RegisterPluginModule(nullptr));
}

TEST_F(PluginMan, AnUnloadedLibraryDoesNotBlockTheNextOneAtItsAddress)
{
    if (GetModuleHandleA("orbxTestBoth.dll"))
        GTEST_SKIP() << "orbxTestBoth.dll was left loaded by an earlier test of this process";
    // Where orbxTestNone.dll lies when loaded; libraries of the same base come back there.
    HMODULE probe = LoadLibraryA((programFolder() + "test_modules\\orbxTestNone.dll").c_str());
    ASSERT_NE(probe, nullptr);
    FreeLibrary(probe);
    CPluginMan plugins;
    EXPECT_FALSE(plugins.LoadPlugin(module("orbxTestNone.dll").get()));
    EXPECT_TRUE(plugins.LoadPlugin(module("orbxTestBoth.dll").get()));
    EXPECT_EQ(GetModuleHandleA("orbxTestBoth.dll"), probe) << "both libraries have one preferred address";
}

TEST_F(PluginMan, AFolderRegistersEachLibraryThatSuppliesSomething)
{
    CPluginMan plugins;
    std::string folder = programFolder() + "test_modules";
    EXPECT_EQ(plugins.LoadPlugins(text(folder).get()), 2);
    EXPECT_EQ(plugins.sourceFactoryCount(), 2u);
    EXPECT_EQ(GetModuleHandleA("orbxTestNone.dll"), nullptr);
    CPluginMan second;
    EXPECT_EQ(second.LoadPlugins(text(folder + "\\").get()), 2);
    EXPECT_EQ(second.LoadPlugins(text("").get()), 0);
    EXPECT_EQ(second.LoadPlugins(text(programFolder() + "no_such_folder").get()), 0);
}

TEST_F(PluginMan, FactoriesAreRegisteredOnceEach)
{
    CPluginMan plugins;
    ASSERT_TRUE(plugins.LoadPlugin(module("orbxTestAdf.dll").get()));
    EXPECT_FALSE(plugins.RegisterSourceStreamFactory(nullptr));
    EXPECT_EQ(plugins.sourceFactoryCount(), 1u);
}

TEST_F(PluginMan, ExtensionOfASource)
{
    struct Case {
        const char* source;
        const char* extension;  // null: none
    } cases[] = {
        {"file:///C:/m/a.mp3?x=1", "mp3"}, {"file:///C:/m/a.mp3#t", "mp3"}, {"C:\\m.wav\\song", "wav"},
        {"C:\\m\\song", nullptr},          {"http://host/a.b/c", "b"},       {"song.", ""},
        {"a.flac:stream", "flac"},         {"x.WAV", "WAV"},
    };
    for (const Case& c : cases) {
        std::string extension;
        ASSERT_EQ(CPluginMan::extensionOf(c.source, &extension), c.extension != nullptr) << c.source;
        if (c.extension) {
            EXPECT_EQ(extension, c.extension) << c.source;
        }
    }
}

TEST_F(PluginMan, DecoderByExtension)
{
    CPluginMan plugins;
    ASSERT_TRUE(plugins.LoadPlugin(text(programFolder() + "orbxWAV.dll").get()));
    for (const char* source : {"C:\\m.wav\\song", "file:///C:/a.WAV?x", "b.wav"}) {
        Ref<IDecoder> decoder = Ref<IDecoder>::adopt(plugins.FindDecoderForSource(text(source).get()));
        ASSERT_TRUE(decoder) << source;
        EXPECT_STREQ(decoder->GetName(), "WAV");
    }
    for (const char* source : {"C:\\m\\song", "a.wave", "a.wa", "a.wav.gd"})
        EXPECT_EQ(plugins.FindDecoderForSource(text(source).get()), nullptr) << source;
}

TEST_F(PluginMan, AHostFilterReplacesTheBuiltInOfItsName)
{
    CPluginMan plugins;
    plugins.RegisterIntegratedPlugins();
    ASSERT_TRUE(plugins.LoadPlugin(text(programFolder() + "orbxWAV.dll").get()));
    auto* counting = new CountingConversion;
    EXPECT_EQ(plugins.RegisterFilterPlugin(counting), 0);
    EXPECT_EQ(plugins.filterCount(), 4u);

    std::string wav = tempFile("one.wav");
    audiotest::writeCdWav(wav, std::vector<std::int16_t>(4410 * 2, 7));
    SoundFormat cd = kCDAudioFormat;
    Ref<IConstFormatSoundStream> stream =
        Ref<IConstFormatSoundStream>::adopt(plugins.CreateConstFormatSoundStream(text(audiotest::fileUrl(wav)).get(), &cd, 0, nullptr));
    ASSERT_TRUE(stream);
    EXPECT_EQ(counting->made, 1);
    ASSERT_TRUE(stream->Prepare(nullptr, nullptr));
    EXPECT_EQ(stream->GetSize(), 17640u);
    stream.reset();
    DeleteFileA(wav.c_str());
}

TEST_F(PluginMan, OnlyCDAudioIsMadeAndNothingOpenedForAnotherTarget)
{
    CPluginMan plugins;
    plugins.RegisterIntegratedPlugins();
    ASSERT_TRUE(plugins.LoadPlugin(module("orbxTestBoth.dll").get()));
    const std::string before = moduleLog("orbxTestBoth.dll");
    for (SoundFormat target : {SoundFormat{2, 2, 48000}, SoundFormat{1, 2, 44100}, SoundFormat{2, 3, 44100}})
        EXPECT_EQ(plugins.CreateConstFormatSoundStream(text("track3s").get(), &target, 0, nullptr), nullptr);
    EXPECT_EQ(moduleLog("orbxTestBoth.dll"), before) << "no CreateStream";

    SoundFormat cd = kCDAudioFormat;
    Ref<IConstFormatSoundStream> stream =
        Ref<IConstFormatSoundStream>::adopt(plugins.CreateConstFormatSoundStream(text("track3s").get(), &cd, 0, nullptr));
    ASSERT_TRUE(stream) << "a factory's stream";
    ASSERT_TRUE(stream->Prepare(nullptr, nullptr));
    EXPECT_EQ(stream->GetSize(), 3u * 176400);
    EXPECT_EQ(plugins.CreateConstFormatSoundStream(text("nothing.gd").get(), &cd, 0, nullptr), nullptr);
}

TEST_F(PluginMan, SupportedFormatsOfDecodersThenFactories)
{
    CPluginMan plugins;
    ASSERT_TRUE(plugins.LoadPlugin(text(programFolder() + "orbxWAV.dll").get()));
    ASSERT_TRUE(plugins.LoadPlugin(module("orbxTestAdf.dll").get()));
    Ref<IEnum> formats = Ref<IEnum>::adopt(plugins.EnumSupportedAudioDecodingFileFormats());
    ASSERT_TRUE(formats);
    struct Seen {
        std::string name, id;
        std::vector<std::string> extensions;
    };
    std::vector<Seen> seen;
    while (formats->HasMore()) {
        Ref<IFileFormat> format = Ref<IFileFormat>::adopt(static_cast<IFileFormat*>(formats->Next(iid::FileFormat)));
        ASSERT_TRUE(format);
        Ref<IString> name = Ref<IString>::adopt(format->GetName());
        Ref<IString> id = Ref<IString>::adopt(format->GetId());
        Ref<IEnum> extensions = Ref<IEnum>::adopt(format->GetExtensions());
        seen.push_back({name->GetA(), id->GetA(), strings(extensions.get())});
    }
    ASSERT_EQ(seen.size(), 2u) << "the format whose name fails and the one whose name no buffer holds are dropped";
    EXPECT_EQ(seen[0].name, "WAV");
    EXPECT_EQ(seen[0].id, "fileformat.audio.WAV");
    EXPECT_EQ(seen[0].extensions, std::vector<std::string>{"wav"});
    EXPECT_EQ(seen[1].name, "Good");
    EXPECT_EQ(seen[1].id, "fileformat.audio.Good");
    EXPECT_EQ(seen[1].extensions, std::vector<std::string>{"gd"}) << "the empty extension is skipped";
}

TEST_F(PluginMan, MediaSourceInfoOfAWavFile)
{
    CPluginMan plugins;
    ASSERT_TRUE(plugins.LoadPlugin(text(programFolder() + "orbxWAV.dll").get()));
    std::string wav = tempFile("second.wav");
    audiotest::writeCdWav(wav, std::vector<std::int16_t>(44100 * 2, -3));
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    ASSERT_TRUE(GetFileAttributesExA(wav.c_str(), GetFileExInfoStandard, &attributes));
    const std::uint64_t written =
        (std::uint64_t(attributes.ftLastWriteTime.dwHighDateTime) << 32) | attributes.ftLastWriteTime.dwLowDateTime;

    Ref<IString> url = text(audiotest::fileUrl(wav));
    Ref<IMediaSourceInfo> info = Ref<IMediaSourceInfo>::adopt(plugins.GetMediaSourceInfo(url.get()));
    ASSERT_TRUE(info);
    Ref<IString> back = Ref<IString>::adopt(info->GetURL());
    EXPECT_STREQ(back->GetA(), url->GetA());
    EXPECT_EQ(info->GetFlag(), 1);
    EXPECT_EQ(info->GetLength(), 1.0);
    EXPECT_EQ(info->GetSecondValue(), -1.0);
    EXPECT_EQ(info->GetThirdValue(), 176400u);
    MediaSourceRange range{};
    info->GetRange(&range);
    EXPECT_EQ(range.second, written * 100) << "the last write, in nanoseconds";
    Ref<IFileFormat> format = Ref<IFileFormat>::adopt(info->GetAttachedObject());
    ASSERT_TRUE(format);
    Ref<IString> name = Ref<IString>::adopt(format->GetName());
    EXPECT_STREQ(name->GetA(), "WAV");
    info.reset();

    EXPECT_EQ(plugins.GetMediaSourceInfo(text(audiotest::fileUrl(tempFile("missing.wav"))).get()), nullptr);
    EXPECT_EQ(plugins.GetMediaSourceInfo(nullptr), nullptr);
    DeleteFileA(wav.c_str());
}

TEST_F(PluginMan, SoundStreamFromAFactoryOrADecoder)
{
    CPluginMan plugins;
    ASSERT_TRUE(plugins.LoadPlugin(text(programFolder() + "orbxWAV.dll").get()));
    ASSERT_TRUE(plugins.LoadPlugin(module("orbxTestAdf.dll").get()));
    std::string wav = tempFile("both.wav");
    audiotest::writeCdWav(wav, std::vector<std::int16_t>(200, 1));

    // The factory declines the file; the decoder of its extension opens it.
    IFileFormat* format = reinterpret_cast<IFileFormat*>(1);
    Ref<ISoundStream> fromDecoder =
        Ref<ISoundStream>::adopt(plugins.CreateSoundStream(text(audiotest::fileUrl(wav)).get(), &format));
    ASSERT_TRUE(fromDecoder);
    EXPECT_EQ(fromDecoder->GetSize(), 400u);
    ASSERT_NE(format, nullptr);
    format->Release();

    format = reinterpret_cast<IFileFormat*>(1);
    Ref<ISoundStream> fromFactory = Ref<ISoundStream>::adopt(plugins.CreateSoundStream(text("x-test:track3s%20a").get(), &format));
    ASSERT_TRUE(fromFactory);
    EXPECT_EQ(format, nullptr) << "a factory's stream has no file format";
    EXPECT_EQ(fromFactory->GetSize(), 3u * 176400);
    EXPECT_EQ(plugins.CreateSoundStream(nullptr, nullptr), nullptr);
    DeleteFileA(wav.c_str());
}

#pragma once
// The audio side's registry for the whole process: the decoder, encoder and source-factory
// objects of the plug-in libraries, the filters and encoders by name, and the way a source
// (a URL) is matched to them and opened. Its lists own one reference to each object, and it
// never releases them nor unloads a library: plug-in objects and libraries live until the
// process ends. Nothing is locked: loading and registration happen on one thread before
// audio work starts, lookups only read. No operation sets a last error or reports to a status
// device; failures show as false, 0 or null. Strings, URLs and streams come from the audio
// manager (AudioManager), which must be set first.
#include "core/Win32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbx {

class IConstFormatSoundStream;
class IDecoder;
class IEncoder;
class IEnum;
class IFileFormat;
class IFilter;
class IMediaSourceInfo;
class IPassProgressCallback;
class ISoundStream;
class IString;
class IURLSourceAudioStreamFactory;
struct SoundFormat;

class CPluginMan {
public:
    // The decoder libraries that LoadDefaultPlugins looks for, in this order.
    static constexpr const char* kDefaultLibraries[] = {
        "orbxWAV.dll",  "orbxMP3.dll",  "orbxVorbis.dll", "orbxFLAC.dll", "orbxWMA.dll",
        "orbxCDA.dll",  "orbxOpus.dll", "orbxApe.dll",    "orbxAAC.dll",
    };

    CPluginMan() = default;
    CPluginMan(const CPluginMan&) = delete;
    CPluginMan& operator=(const CPluginMan&) = delete;
    // Frees the lists' storage only.
    virtual ~CPluginMan();

    // The process's manager, made by a static initialiser.
    static CPluginMan& instance();

    // folder null: the host executable's. Loads the default libraries from the folder (none
    // for an empty folder text); one that registers nothing stays loaded. The number of
    // libraries that registered something plus RegisterIntegratedPlugins().
    int LoadDefaultPlugins(IString* folder);
    // Every "*.dll" of the folder (null: the host executable's): the number that registered
    // something; the others are unloaded again.
    int LoadPlugins(IString* folder);
    // False, with the library unloaded again, when it registers nothing.
    bool LoadPlugin(IString* path);
    // The objects of the library's entry points; false for a null handle, a library seen
    // before, or one that supplies nothing. Only a library that supplied something is
    // recorded as seen.
    bool RegisterPluginModule(HMODULE module);
    // Adds a reference; false for null or a factory registered already.
    bool RegisterSourceStreamFactory(IURLSourceAudioStreamFactory* factory);
    // Takes over the caller's reference. A filter of the same name (ASCII case ignored)
    // is released and replaced at its index; the index of the new filter. Throws
    // std::bad_alloc with the new filter released and nothing else changed.
    int RegisterFilterPlugin(IFilter* filter);
    // The built-in encoder and filters, the first time: 5 with the equaliser, else 4; 0 later.
    // Throws std::bad_alloc with nothing registered, so that a later call can.
    int RegisterIntegratedPlugins();

    // The first of that name (ASCII case ignored) with a reference added, or null.
    IFilter* FindFilter(IString* name);
    IEncoder* FindEncoder(IString* name);
    // The first decoder with the source's extension (ASCII case ignored), referenced, or null.
    IDecoder* FindDecoderForSource(IString* source);

    // The source opened by the first source factory that gives a valid stream, else as bytes
    // through the decoder of its extension; rewound. format (when not null) receives the
    // decoder's file format, null for a factory's stream. Null when nothing opens it.
    ISoundStream* CreateSoundStream(IString* source, IFileFormat** format);
    // The source as CD audio through "CONVERT2CDA", after the decoded stream's passes (run
    // with progress's callback, progress told BeginPass first and Step after each pass).
    // Null for any target other than {2, 2, 44100} (nothing is opened then) and on failure.
    IConstFormatSoundStream* CreateConstFormatSoundStream(IString* source, const SoundFormat* target,
                                                          std::uint32_t flags, IPassProgressCallback* progress);
    // IFileFormat objects: the decoders' with extensions, then the source factories' lists.
    IEnum* EnumSupportedAudioDecodingFileFormats();
    // The source's length, size, format and last-write time, or null when it does not open.
    IMediaSourceInfo* GetMediaSourceInfo(IString* source);

    // The extension of a source URL: the text after its last '.', cut before the first '#',
    // '?', '/', '\' or ':' after it; false when there is no '.'.
    static bool extensionOf(const char* source, std::string* extension);

    std::size_t decoderCount() const { return decoders_.size(); }
    std::size_t encoderCount() const { return encoders_.size(); }
    std::size_t filterCount() const { return filters_.size(); }
    std::size_t sourceFactoryCount() const { return sourceFactories_.size(); }

private:
    // The folder given, referenced, or the host executable's; null when no string can be made.
    IString* folderOrHost(IString* folder);

    IString* pluginFolder_ = nullptr;
    std::vector<IURLSourceAudioStreamFactory*> sourceFactories_;
    std::vector<IDecoder*> decoders_;
    std::vector<IFilter*> filters_;
    std::vector<IEncoder*> encoders_;
    std::vector<HMODULE> loadedModules_;
    bool integratedRegistered_ = false;
};

} // namespace orbx

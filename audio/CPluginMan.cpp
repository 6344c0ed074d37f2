#include "audio/CPluginMan.h"

#include "audio/AudioManager.h"
#include "audio/CComAudioStreamWrapper.h"
#include "audio/CComConstFormatAudioStreamWrapper.h"
#include "audio/CConvert2CDA_Filter_Impl.h"
#include "audio/CEqualizerFilter.h"
#include "audio/CNormalizeEx_Filter_Impl.h"
#include "audio/CNormalize_Filter_Impl.h"
#include "audio/CRawEncoder_Impl.h"
#include "orbx/IAudioFormatDescription.h"
#include "orbx/IAudioFormatList.h"
#include "orbx/IAudioStream.h"
#include "orbx/IConstFormatAudioStream.h"
#include "orbx/IDecoder.h"
#include "orbx/IEncoder.h"
#include "orbx/IFilter.h"
#include "orbx/IPassProgressCallback.h"
#include "orbx/IURLSourceAudioStreamFactory.h"
#include "core/CEnumInterfaceCollHolder.h"
#include "core/FilePathFunctions.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "format/FormatObjects.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IReadStream.h"
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/stringConv.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace orbx {

namespace {

CPluginMan theManager;

bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

const char* narrow(IString* s)
{
    return s ? s->GetA() : nullptr;
}

Ref<IString> makeString(const char* text)
{
    IManager* manager = AudioManager();
    return Ref<IString>::adopt(manager ? manager->CreateString(text, -1) : nullptr);
}

Ref<IString> makeStringW(const wchar_t* text, std::int32_t length = -1)
{
    IManager* manager = AudioManager();
    return Ref<IString>::adopt(manager ? manager->CreateStringW(text, length) : nullptr);
}

template <class T> T* entryPoint(HMODULE module, const char* name)
{
    return reinterpret_cast<T*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A file format of a decoder: its name, "fileformat.audio.<name>" and its extensions.
IFileFormat* fileFormatForDecoder(IDecoder* decoder)
{
    const char* name = decoder->GetName();
    Ref<IString> display = makeString(name ? name : "");
    Ref<IString> id = makeString((std::string("fileformat.audio.") + (name ? name : "")).c_str());
    if (!display || !id)
        return nullptr;
    std::vector<Ref<IString>> kept;
    std::vector<IString*> extensions;
    for (std::int32_t i = 0, n = decoder->GetExtensionCount(); i < n; ++i) {
        Ref<IString> extension = makeString(decoder->GetExtension(i) ? decoder->GetExtension(i) : "");
        if (!extension)
            return nullptr;
        extensions.push_back(extension.get());
        kept.push_back(std::move(extension));
    }
    return CreateFileFormat(display.get(), id.get(), extensions);
}

// A wide text of a format description, read as its length first and then its characters.
// False when a call fails; a length below 1 gives the empty text.
template <class Get> bool readDescriptionText(Get get, std::wstring* text)
{
    std::int32_t length = 0;
    if (!pluginSucceeded(get(nullptr, &length)))
        return false;
    if (length < 1) {
        text->clear();
        return true;
    }
    // The length is the plug-in's: one that no buffer of this process holds drops the text.
    std::wstring buffer;
    try {
        buffer.assign(static_cast<std::size_t>(length), L'\0');
    } catch (const std::length_error&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::int32_t filled = length;
    if (!pluginSucceeded(get(buffer.data(), &filled)))
        return false;
    // The text ends at its first zero, wherever the plug-in put its terminator.
    buffer.resize(std::wcslen(buffer.c_str()));
    *text = std::move(buffer);
    return true;
}

// A file format of a source factory's list entry, or null when any call fails.
IFileFormat* fileFormatFromDescription(IAudioFormatDescription* description)
{
    std::wstring name;
    if (!readDescriptionText([&](wchar_t* b, std::int32_t* l) { return description->GetName(b, l); }, &name))
        return nullptr;
    std::int32_t count = 0;
    if (!pluginSucceeded(description->GetExtensionCount(&count)))
        return nullptr;
    std::vector<Ref<IString>> kept;
    std::vector<IString*> extensions;
    for (std::int32_t i = 0; i < count; ++i) {
        std::wstring extension;
        if (!readDescriptionText([&](wchar_t* b, std::int32_t* l) { return description->GetExtension(i, b, l); },
                                 &extension))
            return nullptr;
        if (extension.empty())
            continue;
        Ref<IString> s = makeStringW(extension.c_str());
        if (!s)
            return nullptr;
        extensions.push_back(s.get());
        kept.push_back(std::move(s));
    }
    Ref<IString> display = makeStringW(name.c_str());
    Ref<IString> id = makeStringW((L"fileformat.audio." + name).c_str());
    if (!display || !id)
        return nullptr;
    return CreateFileFormat(display.get(), id.get(), extensions);
}

// The plug-in stream presented as the library's sound stream; the plug-in's reference is
// the caller's still.
ISoundStream* wrap(IAudioStream* stream)
{
    Ref<IConstFormatAudioStream> constFormat;
    if (pluginSucceeded(stream->QueryInterface(guid::ConstFormatAudioStream, constFormat.out())) && constFormat)
        return static_cast<IConstFormatSoundStream*>(new CComConstFormatAudioStreamWrapper(stream, constFormat.get()));
    return new CComAudioStreamWrapper(stream);
}

} // namespace

CPluginMan::~CPluginMan() = default;

CPluginMan& CPluginMan::instance()
{
    return theManager;
}

IString* CPluginMan::folderOrHost(IString* folder)
{
    if (folder) {
        folder->AddRef();
        return folder;
    }
    std::vector<char> path(4096, '\0');
    GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The buffer's last character stays zero whatever the call wrote.
    path.back() = '\0';
    char* slash = std::strrchr(path.data(), '\\');
    if (slash)
        *slash = '\0';
    else
        path[0] = '\0';
    return makeString(path.data()).detach();
}

int CPluginMan::LoadDefaultPlugins(IString* folder)
{
    if (pluginFolder_)
        pluginFolder_->Release();
    pluginFolder_ = folderOrHost(folder);
    int registered = 0;
    const wchar_t* text = pluginFolder_ ? pluginFolder_->GetW() : nullptr;
    if (text && *text) {
        std::wstring base = text;
        if (base.back() != L'\\' && base.back() != L'/')
            base += L'\\';
        for (const char* name : kDefaultLibraries) {
            Ref<IString> path = makeStringW((base + std::wstring(name, name + std::strlen(name))).c_str());
            HMODULE module = path ? LoadLibraryForString(path.get()) : nullptr;
            // A library that registers nothing stays loaded.
            if (module && RegisterPluginModule(module))
                ++registered;
        }
    }
    return registered + RegisterIntegratedPlugins();
}

int CPluginMan::LoadPlugins(IString* folder)
{
    Ref<IString> folderText = Ref<IString>::adopt(folderOrHost(folder));
    IManager* manager = AudioManager();
    if (!folderText || folderText->GetLength() == 0 || !manager)
        return 0;
    Ref<IFilesystemEnumerator> enumerator = queryAs<IFilesystemEnumerator>(manager, iid::FilesystemEnumerator);
    Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(folderText.get()));
    if (!enumerator || !url)
        return 0;
    std::wstring pattern = url->GetW();
    if (pattern.empty() || pattern.back() != L'/')
        pattern += L'/';
    pattern += L"*.dll";
    Ref<IString> patternText = makeStringW(pattern.c_str());
    Ref<IFilesystemCursor> cursor =
        Ref<IFilesystemCursor>::adopt(patternText ? enumerator->OpenCursor(patternText.get()) : nullptr);
    if (!cursor)
        return 0;
    int registered = 0;
    while (cursor->Next()) {
        Ref<IString> uri = Ref<IString>::adopt(cursor->GetURI());
        Ref<IString> path = Ref<IString>::adopt(uri ? manager->FileUriToPathString(uri.get()) : nullptr);
        HMODULE module = path ? LoadLibraryForString(path.get()) : nullptr;
        if (!module)
            continue;
        if (RegisterPluginModule(module))
            ++registered;
        else
            FreeLibrary(module);
    }
    return registered;
}

bool CPluginMan::LoadPlugin(IString* path)
{
    HMODULE module = path ? LoadLibraryForString(path) : nullptr;
    if (!module)
        return false;
    if (RegisterPluginModule(module))
        return true;
    FreeLibrary(module);
    return false;
}

bool CPluginMan::RegisterPluginModule(HMODULE module)
{
    if (!module || std::find(loadedModules_.begin(), loadedModules_.end(), module) != loadedModules_.end())
        return false;
    using CreateObject = void*();
    auto* createDecoder = entryPoint<CreateObject>(module, "CreateDecoder");
    auto* createEncoder = entryPoint<CreateObject>(module, "CreateEncoder");
    auto* createFactory = entryPoint<CreateObject>(module, "CreateURLSourceAudioStreamFactory");
    auto* createSource = entryPoint<CreateObject>(module, "ADFCreateAudioSource");
    if (!createSource)
        createSource = entryPoint<CreateObject>(module, "ADF_CreateAudioSource");
    // Room in every list first: once the library has made its objects, none may be lost to
    // a list that cannot grow, nor the library left unrecorded with its objects registered.
    decoders_.reserve(decoders_.size() + 1);
    encoders_.reserve(encoders_.size() + 1);
    sourceFactories_.reserve(sourceFactories_.size() + 1);
    loadedModules_.reserve(loadedModules_.size() + 1);
    bool supplied = false;
    if (createDecoder)
        if (auto* decoder = static_cast<IDecoder*>(createDecoder())) {
            decoders_.push_back(decoder);
            supplied = true;
        }
    if (createEncoder)
        if (auto* encoder = static_cast<IEncoder*>(createEncoder())) {
            encoders_.push_back(encoder);
            supplied = true;
        }
    auto* createAnySource = createFactory ? createFactory : createSource;
    if (createAnySource)
        if (auto* factory = static_cast<IURLSourceAudioStreamFactory*>(createAnySource())) {
            sourceFactories_.push_back(factory);
            supplied = true;
        }
    // A library that supplied nothing is unloaded by its loader, and its handle may come back
    // for another library: it is not recorded.
    if (supplied)
        loadedModules_.push_back(module);
    return supplied;
}

bool CPluginMan::RegisterSourceStreamFactory(IURLSourceAudioStreamFactory* factory)
{
    if (!factory || std::find(sourceFactories_.begin(), sourceFactories_.end(), factory) != sourceFactories_.end())
        return false;
    // Throws std::bad_alloc with nothing changed.
    sourceFactories_.push_back(factory);
    factory->AddRef();
    return true;
}

int CPluginMan::RegisterFilterPlugin(IFilter* filter)
{
    if (!filter)
        return -1;
    const char* name = filter->GetName();
    for (std::size_t i = 0; i < filters_.size(); ++i)
        if (equalsIgnoringAsciiCase(filters_[i]->GetName(), name)) {
            filters_[i]->Release();
            filters_[i] = filter;
            return static_cast<int>(i);
        }
    try {
        filters_.push_back(filter);
    } catch (const std::bad_alloc&) {
        // The caller's reference was handed over: it goes with the filter the list cannot take.
        filter->Release();
        throw;
    }
    return static_cast<int>(filters_.size() - 1);
}

int CPluginMan::RegisterIntegratedPlugins()
{
    if (integratedRegistered_)
        return 0;
    // Everything is made, and the lists have room for it, before anything is registered:
    // out of memory half-way would register some and keep the rest out for good.
    auto encoder = Ref<IEncoder>::adopt(new CRawEncoder_Impl);
    auto convert = Ref<IFilter>::adopt(new CConvert2CDA_Filter_Impl(false));
    auto strictConvert = Ref<IFilter>::adopt(new CConvert2CDA_Filter_Impl(true));
    auto* withModule = new CNormalizeEx_Filter_Impl;
    Ref<IFilter> normalize = Ref<IFilter>::adopt(withModule);
    if (!withModule->IsAvailable())
        normalize = Ref<IFilter>::adopt(new CNormalize_Filter_Impl);
    auto* equalizer = new CEqualizerFilter;
    Ref<IFilter> equalize = Ref<IFilter>::adopt(equalizer);
    if (!equalizer->IsAvailable())
        equalize.reset();
    const bool withEqualizer = static_cast<bool>(equalize);
    encoders_.reserve(encoders_.size() + 1);
    filters_.reserve(filters_.size() + 4);
    encoders_.push_back(encoder.detach());
    for (Ref<IFilter>* filter : {&convert, &strictConvert, &normalize, &equalize})
        if (*filter)
            filters_.push_back(filter->detach());
    integratedRegistered_ = true;
    return withEqualizer ? 5 : 4;
}

IFilter* CPluginMan::FindFilter(IString* name)
{
    for (IFilter* filter : filters_)
        if (equalsIgnoringAsciiCase(filter->GetName(), narrow(name))) {
            filter->AddRef();
            return filter;
        }
    return nullptr;
}

IEncoder* CPluginMan::FindEncoder(IString* name)
{
    for (IEncoder* encoder : encoders_)
        if (equalsIgnoringAsciiCase(encoder->GetName(), narrow(name))) {
            encoder->AddRef();
            return encoder;
        }
    return nullptr;
}

bool CPluginMan::extensionOf(const char* source, std::string* extension)
{
    const char* dot = source ? std::strrchr(source, '.') : nullptr;
    if (!dot)
        return false;
    const char* start = dot + 1;
    *extension = std::string(start, start + std::strcspn(start, "#?/\\:"));
    return true;
}

IDecoder* CPluginMan::FindDecoderForSource(IString* source)
{
    std::string extension;
    if (!extensionOf(narrow(source), &extension))
        return nullptr;
    for (IDecoder* decoder : decoders_)
        for (std::int32_t i = 0, n = decoder->GetExtensionCount(); i < n; ++i)
            if (equalsIgnoringAsciiCase(decoder->GetExtension(i), extension.c_str())) {
                decoder->AddRef();
                return decoder;
            }
    return nullptr;
}

ISoundStream* CPluginMan::CreateSoundStream(IString* source, IFileFormat** format)
{
    if (format)
        *format = nullptr;
    IManager* manager = AudioManager();
    if (!source || !manager)
        return nullptr;
    // A local file goes to the factories by the path service's name for it; any other URL
    // unescaped.
    Ref<IString> name;
    if (Ref<IString> path = Ref<IString>::adopt(FileUriToPath(source))) {
        tavu::P<tavu::IURI> uri = tavu::getPathes()->toURI(tavu::fromWChar(path->GetW()));
        if (!uri)
            return nullptr;
        name = makeStringW(tavu::wideText(tavu::toWChar(uri->toString())));
    } else {
        name = Ref<IString>::adopt(manager->UnescapeUrl(source));
    }
    if (!name)
        return nullptr;
    for (IURLSourceAudioStreamFactory* factory : sourceFactories_) {
        Ref<IAudioStream> plugin;
        if (!pluginSucceeded(factory->CreateStream(name->GetW(), reinterpret_cast<IAudioStream**>(plugin.out())))
            || !plugin)
            continue;
        ISoundStream* stream = wrap(plugin.get());
        plugin.reset();
        if (stream->IsValid()) {
            stream->Rewind();
            return stream;
        }
        stream->Release();
    }
    Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(manager, iid::ReadStreamCreator);
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(creator ? creator->CreateReadStream(source, nullptr) : nullptr);
    if (!bytes)
        return nullptr;
    Ref<IDecoder> decoder = Ref<IDecoder>::adopt(FindDecoderForSource(source));
    if (!decoder)
        return nullptr;
    ISoundStream* stream = decoder->CreateStream(bytes.get());
    if (!stream)
        return nullptr;
    if (!stream->IsValid()) {
        stream->Release();
        return nullptr;
    }
    stream->Rewind();
    if (format)
        *format = fileFormatForDecoder(decoder.get());
    return stream;
}

IConstFormatSoundStream* CPluginMan::CreateConstFormatSoundStream(IString* source, const SoundFormat* target,
                                                                  std::uint32_t, IPassProgressCallback* progress)
{
    if (!target || !(*target == kCDAudioFormat))
        return nullptr;
    Ref<IString> convertName = makeString("CONVERT2CDA");
    Ref<IFilter> filter = Ref<IFilter>::adopt(convertName ? FindFilter(convertName.get()) : nullptr);
    if (!filter)
        return nullptr;
    Ref<ISoundStream> stream = Ref<ISoundStream>::adopt(CreateSoundStream(source, nullptr));
    if (!stream)
        return nullptr;
    void* context = nullptr;
    SoundProgressCallback callback = nullptr;
    std::uint32_t passes = stream->GetPassCount();
    if (progress) {
        if (const SoundProgress* pair = progress->GetCallback()) {
            context = pair->context;
            callback = pair->callback;
        }
        progress->BeginPass(passes);
    }
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (!stream->RunPass(pass, context, callback))
            return nullptr;
        if (progress)
            progress->Step();
    }
    if (stream->HasFailed())
        return nullptr;
    IConstFormatSoundStream* result = filter->CreateConstFormatStream(stream.get());
    if (result && result->HasFailed()) {
        result->Release();
        return nullptr;
    }
    return result;
}

IEnum* CPluginMan::EnumSupportedAudioDecodingFileFormats()
{
    std::vector<Ref<IFileFormat>> formats;
    for (IDecoder* decoder : decoders_)
        if (decoder->GetExtensionCount() > 0)
            if (auto format = Ref<IFileFormat>::adopt(fileFormatForDecoder(decoder)))
                formats.push_back(std::move(format));
    for (IURLSourceAudioStreamFactory* factory : sourceFactories_) {
        Ref<IAudioFormatList> list;
        if (!pluginSucceeded(factory->QueryInterface(guid::AudioFormatList, list.out())) || !list)
            continue;
        std::int32_t count = 0;
        if (pluginSucceeded(list->GetCount(&count)))
            for (std::int32_t i = 0; i < count; ++i) {
                Ref<IAudioFormatDescription> description;
                if (!pluginSucceeded(list->GetFormat(i, reinterpret_cast<IAudioFormatDescription**>(description.out())))
                    || !description)
                    continue;
                if (auto format = Ref<IFileFormat>::adopt(fileFormatFromDescription(description.get())))
                    formats.push_back(std::move(format));
            }
    }
    std::vector<IFileFormat*> held;
    held.reserve(formats.size());
    for (Ref<IFileFormat>& format : formats)
        held.push_back(format.get());
    auto* made = new CEnumInterfaceCollHolder<std::vector<IFileFormat*>>(std::move(held));
    // The enumeration holds the references now.
    for (Ref<IFileFormat>& format : formats)
        static_cast<void>(format.detach());
    return made;
}

IMediaSourceInfo* CPluginMan::GetMediaSourceInfo(IString* source)
{
    IFileFormat* rawFormat = nullptr;
    Ref<ISoundStream> stream = Ref<ISoundStream>::adopt(CreateSoundStream(source, &rawFormat));
    Ref<IFileFormat> format = Ref<IFileFormat>::adopt(rawFormat);
    if (!stream)
        return nullptr;
    MediaSourceRange time{0, 0};
    if (IManager* manager = AudioManager()) {
        Ref<IFilesystemEnumerator> enumerator = queryAs<IFilesystemEnumerator>(manager, iid::FilesystemEnumerator);
        Ref<IFilesystemObject> object =
            Ref<IFilesystemObject>::adopt(enumerator ? enumerator->GetObject(source) : nullptr);
        // An object that is neither file nor folder: nothing exists there.
        if (object && !object->IsEnd()) {
            FileTimeValue value{};
            object->GetTime(&value, static_cast<std::int32_t>(FileTimeKind::LastWrite));
            static_assert(sizeof value == sizeof time);
            std::memcpy(&time, &value, sizeof time);
        }
    }
    return CreateMediaSourceInfo(source, 1, static_cast<double>(stream->GetDurationMs()) / 1000.0, -1.0,
                                 format.get(), stream->GetSize(), time);
}

} // namespace orbx

// orbx-host audio <out.cue | drive> <file.wav>...: an audio CD of one track per file, in the
// order given, made by the library's audio-CD creator from what its decoder plug-ins read
// (orbxWAV.dll beside the program reads WAV files); saved as a CUE sheet over its BIN, or
// written onto the disc in the drive.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/OutputFiles.h"
#include "host/Report.h"
#include "host/SourceDisc.h"
#include "host/WavSampleRate.h"
#include "host/WriteCommandMessages.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IMediaSourceInfo.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMediaDiscImageCreator.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <windows.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace host {

namespace {

using orbx::Ref;

constexpr const char* kCueBinFormat = "fileformat.discimage.cuebin";

std::wstring programFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    path.resize(length);
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// The decoders are the plug-ins the library loads from the program's folder.
bool loadDecoders(const OrbxLibrary& library)
{
    using SetManagerFn = bool (*)(orbx::IManager*);
    using LoadFn = int (*)(orbx::IString*);
    auto setManager = library.exported<SetManagerFn>("ORBX_Audio_SetManager");
    auto load = library.exported<LoadFn>("ORBX_Audio_LoadDefaultPlugins");
    if (!setManager || !load)
        return false;
    setManager(library.manager());
    return load(library.text(programFolder()).get()) > 0;
}

// Whether a decoder reads the file as sound.
bool decodable(const OrbxLibrary& library, const std::wstring& path)
{
    using InfoFn = orbx::IMediaSourceInfo* (*)(orbx::IString*, std::int32_t);
    auto info = library.exported<InfoFn>("ORBX_Audio_GetMediaSourceInfo");
    Ref<orbx::IString> url = library.fileUrl(path);
    return info && url && Ref<orbx::IMediaSourceInfo>::adopt(info(url.get(), 0));
}

std::string playingTime(double seconds)
{
    const auto whole = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

// The audio-CD creator joins the process-wide registry for the command's time, which then
// picks it for the audio project.
class AudioCreatorInRegistry {
public:
    explicit AudioCreatorInRegistry(const OrbxLibrary& library)
    {
        using FactoryFn = orbx::IDiscImageCreatorFactory* (*)();
        auto make = library.exported<FactoryFn>("ORBX_Audio_CreateAudioCDDiscImageCreatorFactory");
        factory_ = Ref<orbx::IDiscImageCreatorFactory>::adopt(make ? make() : nullptr);
        registry_ = library.make<orbx::IMultiDiscImageCreatorFactory>("ORBX_Project_GetGlobalDiscImageCreatorFactory",
                                                                      orbx::iid::MultiDiscImageCreatorFactory);
        if (factory_ && registry_)
            registry_->AddFactory(factory_.get());
    }
    ~AudioCreatorInRegistry()
    {
        if (factory_ && registry_)
            registry_->RemoveFactory(factory_.get());
    }
    AudioCreatorInRegistry(const AudioCreatorInRegistry&) = delete;
    AudioCreatorInRegistry& operator=(const AudioCreatorInRegistry&) = delete;

    orbx::IMultiDiscImageCreatorFactory* registry() const { return factory_ ? registry_.get() : nullptr; }

private:
    Ref<orbx::IDiscImageCreatorFactory> factory_;
    Ref<orbx::IMultiDiscImageCreatorFactory> registry_;
};

int writeOnto(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::IDiscImageCreator* creator,
              const std::wstring& driveName, const std::string& summary)
{
    std::string error;
    Ref<orbx::ICDReader_Internal> drive = chooseDrive(library, driveName, error);
    if (!drive)
        return complain(BadInput, error);
    WriteTarget target;
    target.drive = driveTitle(drive.get());
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return writeMessageText(id, parameters, target);
    });
    if (!drive->CanWrite())
        return complain(BadInput, "drive " + target.drive + " does not write");
    std::int32_t discError = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &discError));
    if (!disc)
        return complainOfStep(report, "no disc in the drive " + target.drive);
    target.medium = library.discTypeName(disc->GetDiscType());
    // The creator tells why a disc takes no audio CD (no CD, finalized, holding data), with
    // the disc's type in its message.
    if (!creator->CheckTarget(disc.get()))
        return complainOfStep(report, "the " + target.medium + " in " + target.drive + " takes no audio CD");
    if (creator->NeedsErase(disc.get()))
        return complain(BadInput, "the " + target.medium + " in " + target.drive
                                      + " holds data: erase it first (orbx-host erase " + utf8(driveName) + ")");
    std::printf("%s onto the %s in %s\n", summary.c_str(), target.medium.c_str(), target.drive.c_str());
    std::fflush(stdout);
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes()));

    Ref<orbx::IOptions> options = library.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!options || !writer)
        return complainOfStep(report, "no disc-image writer");
    options->SetValue(orbx::keyNumber(orbx::OptionKey::WriteDisc), 1);
    options->SetValue(orbx::keyNumber(orbx::OptionKey::EjectAfterWrite), 0);
    // The writer, too, would put zeros on the disc where a track cannot be read.
    options->SetValue(orbx::keyNumber(orbx::OptionKey::ZeroFillOnReadError), 0);
    writer->SetStatusDevice(&status);
    if (!writer->SetCreator(creator) || !writer->SetTarget(disc.get(), 0))
        return complainOfStep(report, "the disc does not take the audio CD");
    writer->SetOptions(options.get());
    if (Interruption::requested())
        return endAborted(report);
    if (!writer->CreateImage())
        return complainOfStep(report, "the audio tracks cannot be made");
    if (Interruption::requested())
        return endAborted(report);
    if (!writer->WriteDisc())
        return complainOfStep(report, "the write failed");
    report.line().finish();
    // Audio has nothing a verification could compare the disc with.
    std::printf("written\n");
    return Done;
}

int saveInto(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::IDiscImageCreator* creator,
             const std::wstring& out, const std::string& summary)
{
    if (Interruption::requested())
        return endAborted(report);
    Ref<orbx::IDiscImage> image = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    if (!image)
        return complainOfStep(report, "the audio tracks cannot be made");
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes()));
    const std::wstring bin = binBesideSheet(out);
    OutputFiles made;
    made.add(out);
    made.add(bin);
    if (Interruption::requested())
        return endAborted(report);
    Interruption::making(out);
    if (!saveImage(library, image.get(), out, kCueBinFormat, &status))
        return complainOfStep(report, "cannot write " + utf8(out));
    Interruption::making({});
    report.line().finish();
    made.keep();
    std::printf("%s: %s, %llu bytes in %s\n", utf8(out).c_str(), summary.c_str(),
                static_cast<unsigned long long>(fileBytes(bin)), utf8(bin).c_str());
    return Done;
}

} // namespace

int audioCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() < 2)
        return complain(BadInput, "audio takes a CUE sheet or a drive, then one WAV file or more (orbx-host --help)");
    const std::wstring& to = words.operands[0];
    const std::vector<std::wstring> sources(words.operands.begin() + 1, words.operands.end());
    // A drive is named by a number or a letter: anything with a point or a folder in it is
    // a file the user meant.
    const bool toFile = to.find_first_of(L".\\/") != std::wstring::npos;
    if (toFile && lowerExtension(to) != L".cue")
        return complain(BadInput, "audio saves a CUE sheet (.cue) over its BIN file, not " + utf8(to));
    for (const std::wstring& source : sources)
        if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES || isFolder(source))
            return complain(BadInput, "there is no WAV file " + utf8(source));
    if (toFile) {
        for (const std::wstring& path : {to, binBesideSheet(to)})
            if (const std::string why = cannotWrite(path); !why.empty())
                return complain(BadInput, why);
    }

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);
    if (!loadDecoders(library))
        return complain(Failed, "orbx.dll loaded no audio decoder from " + utf8(programFolder()));
    for (const std::wstring& source : sources)
        if (!decodable(library, source))
            return complain(BadInput, utf8(source) + " is no audio file the decoders read (WAV of integer PCM)");
    // The library would make a track of such a file all the same, of zeros: each is named,
    // so that one command shows every file to convert first.
    bool outOfRange = false;
    for (const std::wstring& source : sources) {
        const std::optional<std::uint32_t> rate = wavSampleRate(source);
        if (rate && (*rate < kLeastConvertedRate || *rate > kMostConvertedRate)) {
            complain(BadInput, utf8(source) + " holds sound of " + std::to_string(*rate) + " Hz: an audio CD is made of "
                                   + std::to_string(kLeastConvertedRate) + " to " + std::to_string(kMostConvertedRate)
                                   + " Hz (resample it first)");
            outOfRange = true;
        }
    }
    if (outOfRange)
        return BadInput;

    Ref<orbx::IProject> project = library.make<orbx::IProject>("ORBX_Project_CreateAudioProject", orbx::iid::Project);
    Ref<orbx::IEnum> components =
        project ? Ref<orbx::IEnum>::adopt(project->EnumComponents(library.text(std::string("Audio")).get())) : nullptr;
    Ref<orbx::IAudioComponent> audio =
        components && components->HasMore()
            ? Ref<orbx::IAudioComponent>::adopt(static_cast<orbx::IAudioComponent*>(components->Next(orbx::iid::AudioComponent)))
            : nullptr;
    if (!audio)
        return complainOfStep(report, "no audio project");
    for (const std::wstring& source : sources)
        if (!Ref<orbx::IAudioSegment>::adopt(audio->InsertSegment(-1, library.fileUrl(source).get(), true)))
            return complainOfStep(report, "the project did not take " + utf8(source));

    AudioCreatorInRegistry creators(library);
    Ref<orbx::IDiscImageCreator> creator =
        creators.registry() ? Ref<orbx::IDiscImageCreator>::adopt(creators.registry()->Create(project.get(), &status))
                            : nullptr;
    if (!creator)
        return complainOfStep(report, "no audio-CD creator");
    // Bit 0: a track whose sound cannot be read fails the image instead of going on as
    // silence.
    creator->SetImageKind(1);
    Ref<orbx::IMediaDiscImageCreator> media =
        orbx::queryAs<orbx::IMediaDiscImageCreator>(creator.get(), orbx::iid::MediaDiscImageCreator);
    const std::string summary = std::to_string(sources.size()) + (sources.size() == 1 ? " track" : " tracks")
                                + (media ? ", " + playingTime(media->GetTotalDuration()) : std::string());
    return toFile ? saveInto(library, report, status, creator.get(), to, summary)
                  : writeOnto(library, report, status, creator.get(), to, summary);
}

} // namespace host

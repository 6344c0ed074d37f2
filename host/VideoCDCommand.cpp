// orbx-host videocd <out.cue | out.iso | drive> <file.mpg>... [--vcd11 | --svcd | --dvd]: the
// MPEG files as the segments of a video project, in order, made into a video CD 2.0 (a video
// CD 1.1, a super video CD, a DVD-video disc) by the video creator, then saved as CUE/BIN or
// as an ISO image, or written to the disc in the drive.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/OutputFiles.h"
#include "host/RecordedVolumes.h"
#include "host/Report.h"
#include "host/WriteCommandMessages.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IOptions.h"
#include "orbx/IProject.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoProject.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"
#include "orbx/ISimpleVideoSourceInfo.h"
#include "orbx/IVideoCDSourceAnalyzer.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

struct VideoTarget {
    const wchar_t* flag;  // null: the default
    const char* id;       // the video creator's target
    const char* name;     // as the user is told
    bool dvd;
};

constexpr VideoTarget kTargets[] = {
    {nullptr, "video.videocd20", "video CD 2.0", false},
    {L"--vcd11", "video.videocd11", "video CD 1.1", false},
    {L"--svcd", "video.supervcd", "super video CD", false},
    {L"--dvd", "video.dvd-video", "DVD-video disc", true},
};
constexpr const VideoTarget& kVideoCD20 = kTargets[0];
constexpr const VideoTarget& kSuperVideoCD = kTargets[2];
constexpr const VideoTarget& kDvdVideo = kTargets[3];

// The analysis's worst severity: the source cannot be used for the target.
constexpr std::int32_t kUnusable = 4;

// What the analysis's problem bits mean, in the order they are told.
constexpr struct {
    std::uint64_t bit;
    const char* text;
} kProblems[] = {
    {0x01, "picture size not allowed"},
    {0x02, "frame rate not allowed"},
    {0x04, "video bit rate too high"},
    {0x08, "audio bit rate not allowed"},
    {0x10, "pixel aspect ratio wrong for the picture size"},
    {0x20, "video stream layout (system headers, random-access points or navigation packs)"},
    {0x40, "audio stream format or layout"},
    {0x80, "multiplex structure (packs, packets, streams or length)"},
};

// The problems of a video CD's picture and sound themselves, which its players cannot
// decode whatever the imager makes of the packs. The bits of the layout and multiplex are
// left out: the imager places streams that show them, ffmpeg's own super-video-CD streams
// and any of fewer than 300 packs among them, and players play the discs.
constexpr std::uint64_t kUncarried = 0x01 | 0x02 | 0x04 | 0x08 | 0x10;

std::string problemText(std::uint64_t bits)
{
    std::string text;
    for (const auto& problem : kProblems)
        if (bits & problem.bit)
            text += (text.empty() ? "" : ", ") + std::string(problem.text);
    return text.empty() ? "the stream does not fit" : text;
}

// "video CD 2.0 of 2 MPEG files"
std::string madeOf(const VideoTarget& target, const std::vector<std::wstring>& sources)
{
    return std::string(target.name) + " of " + std::to_string(sources.size())
           + (sources.size() == 1 ? " MPEG file" : " MPEG files");
}

// The video family works only once it has the manager; it keeps a reference, which it gives
// back when the command ends.
class VideoFamily {
public:
    explicit VideoFamily(const OrbxLibrary& library)
        : setManager_(library.exported<SetManagerFn>("ORBX_Video_SetManager"))
    {
        if (setManager_)
            setManager_(library.manager());
    }
    ~VideoFamily()
    {
        if (setManager_)
            setManager_(nullptr);
    }
    VideoFamily(const VideoFamily&) = delete;
    VideoFamily& operator=(const VideoFamily&) = delete;
    explicit operator bool() const { return setManager_ != nullptr; }

private:
    using SetManagerFn = void (*)(orbx::IManager*);
    SetManagerFn setManager_;
};

// Whether the analysis found the source fit for the target: a DVD-video disc takes its
// streams as they are, so any unusable verdict rules one out; for a video CD only what its
// players decode counts.
bool fits(orbx::IVideoCDSourceAnalyzer* analyzer, const VideoTarget& target)
{
    return target.dvd ? analyzer->GetSeverity() < kUnusable : (analyzer->GetProblems() & kUncarried) == 0;
}

// BadInput with the line to show when a source is no MPEG program stream or one the target
// cannot carry, by the analysis's verdict: for a DVD-video disc no DVD video object (the DVD
// imager writes no video of its own, so a stream without navigation packs would make a disc
// that no player plays); for a video CD a picture or sound its players do not decode, which
// the video CD imager would write all the same. Such a source is named with its reason and
// with the disc the command makes that does carry it, when there is one.
int judgeSources(const OrbxLibrary& library, Report& report, HostStatusDevice& status,
                 const std::vector<std::wstring>& sources, const VideoTarget& target)
{
    using AnalyzerFn = orbx::IVideoCDSourceAnalyzer* (*)();
    auto makeAnalyzer = library.exported<AnalyzerFn>("ORBX_Video_CreateVideoCDSourceAnalyzer");
    Ref<orbx::IVideoCDSourceAnalyzer> analyzer =
        Ref<orbx::IVideoCDSourceAnalyzer>::adopt(makeAnalyzer ? makeAnalyzer() : nullptr);
    if (!analyzer)
        return complainOfStep(report, "orbx.dll has no video source analyser");
    const auto analyse = [&](const Ref<orbx::IString>& url, const VideoTarget& t) {
        const bool analysed = analyzer->Analyze(url.get(), library.text(std::string(t.id)).get(), &status);
        report.line().finish();
        return analysed;
    };
    for (const std::wstring& source : sources) {
        Ref<orbx::IString> url = library.fileUrl(source);
        const bool analysed = analyse(url, target);
        Ref<orbx::ISimpleVideoSourceInfo> info = Ref<orbx::ISimpleVideoSourceInfo>::adopt(analyzer->GetSourceInfo());
        if (Interruption::requested())
            return endAborted(report);
        if (!info)
            return complain(BadInput, utf8(source) + " is no MPEG program stream");
        if (!analysed)
            return complainOfStep(report, "cannot analyse " + utf8(source));
        if (fits(analyzer.get(), target))
            continue;
        if (target.dvd)
            return complain(BadInput, utf8(source) + " is no DVD video object: " + problemText(analyzer->GetProblems())
                                          + "; a DVD-video disc takes its streams as they are");
        const std::string why = problemText(analyzer->GetProblems() & kUncarried);
        // Both video CDs are judged alike: the other disc to name is the super video CD or,
        // for that, the video CD; else the DVD-video disc.
        std::string other;
        for (const VideoTarget* t : {&target == &kSuperVideoCD ? &kVideoCD20 : &kSuperVideoCD, &kDvdVideo}) {
            const bool done = analyse(url, *t);
            if (Interruption::requested())
                return endAborted(report);
            if (done && fits(analyzer.get(), *t)) {
                other = std::string("; it fits a ") + t->name + " (" + (t->flag ? utf8(t->flag) : "the default")
                        + ")";
                break;
            }
        }
        return complain(BadInput, utf8(source) + " cannot go on a " + target.name + ": " + why + other);
    }
    return Done;
}

// The image onto the disc in the drive through the disc-image writer, verified when the drive
// reads and the image has data to compare.
int writeToDrive(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::ICDReader_Internal* drive,
                 WriteTarget& target, orbx::IDiscImageCreator* creator, const std::string& what,
                 const std::wstring& driveName)
{
    std::int32_t state = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &state));
    if (!disc)
        return complainOfStep(report, "no disc in the drive " + target.drive);
    target.medium = library.discTypeName(disc->GetDiscType());
    // The disc's data are the user's until the user erases them: a disc the creator would need
    // erased, and a medium written in place that holds a volume (which the library writes over
    // without an erase), are refused.
    if (creator->NeedsErase(disc.get())
        || (writtenInPlace(library, disc->GetDiscType()) && RecordedVolumes(disc.get()).found()))
        return complain(BadInput, "the " + target.medium + " in " + target.drive
                                      + " holds data: erase it first (orbx-host erase " + utf8(driveName) + ")");
    Ref<orbx::IOptions> options = library.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!options || !writer)
        return complainOfStep(report, "no disc-image writer");
    const bool verify = drive->CanRead();
    options->SetValue(orbx::keyNumber(orbx::OptionKey::WriteDisc), 1);
    options->SetValue(orbx::keyNumber(orbx::OptionKey::Verify), verify ? 1 : 0);
    options->SetValue(orbx::keyNumber(orbx::OptionKey::EjectAfterWrite), 0);
    writer->SetStatusDevice(&status);
    // The creator checks the disc: one it cannot take is refused with the library's message.
    if (!writer->SetCreator(creator) || !writer->SetTarget(disc.get(), 0))
        return complainOfStep(report, "the " + target.medium + " in " + target.drive + " does not take the image");
    writer->SetOptions(options.get());
    std::printf("%s onto the %s in %s\n", what.c_str(), target.medium.c_str(), target.drive.c_str());
    std::fflush(stdout);
    report.line().setTotalBytes(std::uint64_t(std::max<std::int64_t>(creator->GetImageSizeInBytes(), 0)));
    if (Interruption::requested())
        return endAborted(report);
    if (!writer->CreateImage())
        return complainOfStep(report, "the writer has no image");
    if (!writer->WriteDisc())
        return complainOfStep(report, "the write failed");
    report.line().finish();
    const bool verified = verify && writer->ShouldVerify();
    if (verified) {
        if (Interruption::requested())
            return endAborted(report);
        Ref<orbx::ICDR> written = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &state));
        if (!written || !writer->Verify(written.get()))
            return complainOfStep(report, "the written disc differs from the image");
        report.line().finish();
    }
    std::printf("written%s\n", verified ? " and verified" : "");
    return Done;
}

} // namespace

int videoCDCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {L"--vcd11", L"--svcd", L"--dvd"}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.flags.size() > 1)
        return complain(BadInput, "--vcd11, --svcd and --dvd each name the disc to make: give one of them");
    if (words.operands.size() < 2)
        return complain(BadInput, "videocd takes an output (a .cue or .iso file, or a drive) and MPEG files (orbx-host --help)");
    const VideoTarget* target = &kTargets[0];
    for (const VideoTarget& t : kTargets)
        if (t.flag && words.flags.count(t.flag))
            target = &t;

    const std::wstring& out = words.operands[0];
    const std::vector<std::wstring> sources(words.operands.begin() + 1, words.operands.end());
    const std::wstring extension = lowerExtension(out);
    const bool toFile = extension == L".cue" || extension == L".iso";
    if (extension == L".iso" && !target->dvd)
        return complain(BadInput, "a " + std::string(target->name)
                                      + " is saved as a CUE sheet and its BIN (out.cue): its tracks are no ISO image");
    if (extension == L".cue" && target->dvd)
        return complain(BadInput, "a DVD-video disc is saved as an ISO image (out.iso)");
    // A drive is named by its number or letter, which hold no point and no folder.
    if (!toFile && out.find_first_of(L".\\/") != std::wstring::npos)
        return complain(BadInput, "videocd saves a CUE sheet (.cue) or an ISO image (.iso), or writes to a drive: "
                                      + utf8(out) + " is neither");
    if (toFile)
        if (const std::string why = cannotWrite(out); !why.empty())
            return complain(BadInput, why);
    for (const std::wstring& source : sources) {
        const DWORD attributes = GetFileAttributesW(source.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return complain(BadInput, "there is no file " + utf8(source));
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return complain(BadInput, utf8(source) + " is a folder, not an MPEG file");
    }

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    VideoFamily family(library);
    if (!family)
        return complain(Failed, "orbx.dll has no video discs");
    Report report(library);
    WriteTarget written;
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return written.drive.empty() ? std::string() : writeMessageText(id, parameters, written);
    });
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);

    // The drive is chosen before the sources are read, so that a name of no drive is told at
    // once.
    Ref<orbx::ICDReader_Internal> drive;
    if (!toFile) {
        std::string error;
        drive = chooseDrive(library, out, error);
        if (!drive)
            return complain(BadInput, error);
        if (!drive->CanWrite())
            return complain(BadInput, "drive " + driveTitle(drive.get()) + " does not write");
    }
    if (const int judged = judgeSources(library, report, status, sources, *target); judged != Done)
        return judged;

    Ref<orbx::ISimpleVideoProject> project =
        library.make<orbx::ISimpleVideoProject>("ORBX_Project_CreateSimpleVideoProject", orbx::iid::SimpleVideoProject);
    Ref<orbx::ISimpleVideoComponent> component =
        project ? Ref<orbx::ISimpleVideoComponent>::adopt(project->GetSimpleVideoComponent()) : nullptr;
    if (!component)
        return complainOfStep(report, "no video project");
    component->SetTargetType(library.text(std::string(target->id)).get());
    // A new project is labelled as a video CD; without a label the imager names each kind
    // of disc as players expect it (SUPERVCD, DVDVIDEO).
    component->SetVolumeLabel(library.text(std::string()).get());
    for (const std::wstring& source : sources) {
        // The segment reads its length and playing time from the source, which the size the
        // creator reckons for the disc needs.
        Ref<orbx::ISimpleVideoSegment> segment =
            Ref<orbx::ISimpleVideoSegment>::adopt(component->InsertSegment(-1, library.fileUrl(source).get(), true));
        if (!segment)
            return complainOfStep(report, "the project did not take " + utf8(source));
    }

    using FactoryFn = orbx::IDiscImageCreatorFactory* (*)();
    auto makeFactory = library.exported<FactoryFn>("ORBX_Video_CreateVideoCDDiscImageCreatorFactory");
    Ref<orbx::IDiscImageCreatorFactory> factory =
        Ref<orbx::IDiscImageCreatorFactory>::adopt(makeFactory ? makeFactory() : nullptr);
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator =
        Ref<orbx::IDiscImageCreator>::adopt(factory && asProject ? factory->Create(asProject.get(), &status) : nullptr);
    if (!creator)
        return complainOfStep(report, "the video creator does not take the project");

    if (drive) {
        written.drive = driveTitle(drive.get());
        return writeToDrive(library, report, status, drive.get(), written, creator.get(), madeOf(*target, sources),
                            out);
    }

    if (Interruption::requested())
        return endAborted(report);
    Ref<orbx::IDiscImage> image = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    if (!image)
        return complainOfStep(report, "the " + std::string(target->name) + " could not be made");
    const std::int64_t bytes = creator->GetImageSizeInBytes();
    report.line().setTotalBytes(bytes > 0 ? std::uint64_t(bytes) : 0);
    Ref<orbx::IURLSerializer> serializer =
        library.make<orbx::IURLSerializer>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer);
    if (!serializer)
        return complainOfStep(report, "no serializer");
    if (Interruption::requested())
        return endAborted(report);
    const char* format = target->dvd ? "fileformat.discimage.iso" : "fileformat.discimage.cuebin";
    Interruption::making(out);
    if (!serializer->Save(image.get(), library.fileUrl(out).get(), library.text(std::string(format)).get(), &status))
        return complainOfStep(report, "cannot write " + utf8(out));
    Interruption::making({});
    report.line().finish();
    std::printf("%s: %s\n", utf8(out).c_str(), madeOf(*target, sources).c_str());
    return Done;
}

} // namespace host

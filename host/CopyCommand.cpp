// orbx-host copy <source drive> <target drive | out.vordisc | out.cue>: the disc in the
// source drive copied onto the disc in another drive by the copy project's creator and the
// library's writer, then verified; or dumped whole by the dump project's creator into the
// library's own image file or a CUE sheet over its BIN.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/OutputFiles.h"
#include "host/RecordedVolumes.h"
#include "host/Report.h"
#include "host/SourceDisc.h"
#include "host/WriteCommandMessages.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "orbx/IDiscImageWriter.h"

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

struct FileTarget {
    const wchar_t* extension;
    const char* formatId;
};
constexpr FileTarget kFileTargets[] = {
    {L".vordisc", "fileformat.discimage.orbx"},
    {L".cue", "fileformat.discimage.cuebin"},
};

const FileTarget* fileTargetOf(const std::wstring& path)
{
    const std::wstring extension = lowerExtension(path);
    for (const FileTarget& target : kFileTargets)
        if (extension == target.extension)
            return &target;
    return nullptr;
}

// A drive is named by a number or a letter; anything with a point or a folder in it is a
// file the user meant.
bool namesAFile(const std::wstring& word)
{
    return word.find_first_of(L".\\/") != std::wstring::npos;
}

Ref<orbx::ICDR> discIn(orbx::ICDReader* drive)
{
    std::int32_t error = 0;
    return Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
}

int dumpInto(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::ICDR* source,
             const std::wstring& out, const FileTarget& target)
{
    // A CUE sheet describes one session.
    if (lowerExtension(out) == L".cue" && source->GetSessionCount() > 1)
        return complain(BadInput, discInDrive(library, source) + " holds " + std::to_string(source->GetSessionCount())
                                      + " sessions and a CUE sheet one: a .vordisc file keeps them all");
    if (Interruption::requested())
        return endAborted(report);
    Ref<orbx::IDiscImageCreator> creator =
        sourceCreator(library, "ORBX_Project_CreateDumpDiscImageProject", source, &status);
    Ref<orbx::IDiscImage> image = creator ? Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage()) : nullptr;
    if (!image)
        return complainOfStep(report, "the disc cannot be read");
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes()));

    // The sheet is a few lines: the BIN beside it holds the disc.
    const bool sheet = lowerExtension(out) == L".cue";
    const std::wstring data = sheet ? binBesideSheet(out) : out;
    OutputFiles made;
    made.add(out);
    if (sheet)
        made.add(data);
    if (Interruption::requested())
        return endAborted(report);
    Interruption::making(out);
    if (!saveImage(library, image.get(), out, target.formatId, &status))
        return complainOfStep(report, "cannot write " + utf8(out));
    Interruption::making({});
    report.line().finish();
    made.keep();
    std::printf("%s: %llu bytes%s, %s\n", utf8(out).c_str(), static_cast<unsigned long long>(fileBytes(data)),
                sheet ? (" in " + utf8(data)).c_str() : "", discInDrive(library, source).c_str());
    return Done;
}

// The drive a copy goes to, checked before any disc is read; null after the line of the bad
// input was shown.
Ref<orbx::ICDReader_Internal> targetDrive(const OrbxLibrary& library, const std::wstring& name,
                                          orbx::ICDReader_Internal* sourceDrive)
{
    std::string error;
    Ref<orbx::ICDReader_Internal> drive = findDrive(library, name, error);
    if (!drive) {
        complain(BadInput, error);
        return {};
    }
    if (drive.get() == sourceDrive) {
        complain(BadInput, "the source and the target are one drive: copy the disc into a .vordisc file, "
                           "then write that onto the new disc");
        return {};
    }
    if (!drive->CanWrite()) {
        complain(BadInput, "drive " + driveTitle(drive.get()) + " does not write");
        return {};
    }
    return drive;
}

int copyOnto(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::ICDR* source,
             orbx::ICDReader_Internal* drive, const std::wstring& driveName)
{
    WriteTarget target;
    target.drive = driveTitle(drive);
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return writeMessageText(id, parameters, target);
    });
    Ref<orbx::ICDR> disc = discIn(drive);
    if (!disc)
        return complainOfStep(report, "no disc in the drive " + target.drive);
    target.medium = library.discTypeName(disc->GetDiscType());

    Ref<orbx::IDiscImageCreator> creator = sourceCreator(library, "ORBX_Project_CreateCopyProject", source, &status);
    if (!creator)
        return complainOfStep(report, "the disc cannot be read");
    // The creator tells why the disc cannot take the copy (not blank, finalized, too small,
    // another kind of disc), with the disc's type in its message.
    if (!creator->CheckTarget(disc.get()))
        return complainOfStep(report, "the " + target.medium + " in " + target.drive + " cannot take the copy");
    // A copy goes onto a disc whose data the user gave up: a rewritable disc that holds data,
    // one the creator would need erased or one written in place that holds a volume, is erased
    // first by the user's own command.
    if (creator->NeedsErase(disc.get())
        || (writtenInPlace(library, disc->GetDiscType()) && RecordedVolumes(disc.get()).found()))
        return complain(BadInput, "the " + target.medium + " in " + target.drive
                                      + " holds data: erase it first (orbx-host erase " + utf8(driveName) + ")");
    std::printf("%s (%lld blocks) onto the %s in %s\n", discInDrive(library, source).c_str(),
                static_cast<long long>(creator->GetImageSizeInBlocks()), target.medium.c_str(), target.drive.c_str());
    std::fflush(stdout);
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes()));

    Ref<orbx::IOptions> options = library.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!options || !writer)
        return complainOfStep(report, "no disc-image writer");
    const bool verify = drive->CanRead();
    auto set = [&](orbx::OptionKey key, std::int32_t value) { options->SetValue(orbx::keyNumber(key), value); };
    set(orbx::OptionKey::WriteDisc, 1);
    set(orbx::OptionKey::Verify, verify ? 1 : 0);
    set(orbx::OptionKey::EjectAfterWrite, 0);
    // The writer would put zeros where the source disc cannot be read and call the copy
    // written: a copy is the source's blocks or a failure.
    set(orbx::OptionKey::ZeroFillOnReadError, 0);
    writer->SetStatusDevice(&status);
    if (!writer->SetCreator(creator.get()) || !writer->SetTarget(disc.get(), 0))
        return complainOfStep(report, "the disc does not take the copy");
    writer->SetOptions(options.get());
    if (Interruption::requested())
        return endAborted(report);
    if (!writer->CreateImage())
        return complainOfStep(report, "the source disc cannot be read");
    if (Interruption::requested())
        return endAborted(report);
    if (!writer->WriteDisc())
        return complainOfStep(report, "the write failed");
    report.line().finish();
    // An audio disc has nothing the copy can be compared with.
    const bool verified = verify && writer->ShouldVerify();
    if (verified) {
        if (Interruption::requested())
            return endAborted(report);
        Ref<orbx::ICDR> written = discIn(drive);
        if (!written || !writer->Verify(written.get()))
            return complainOfStep(report, "the copy differs from the source disc");
        report.line().finish();
    }
    std::printf("written%s\n", verified ? " and verified" : "");
    return Done;
}

} // namespace

int copyCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 2)
        return complain(BadInput, "copy takes a source drive and a target drive or file (orbx-host --help)");
    const std::wstring& to = words.operands[1];
    const FileTarget* file = fileTargetOf(to);
    if (!file && namesAFile(to))
        return complain(BadInput, "copy saves a .vordisc image file or a CUE sheet (.cue), not " + utf8(to)
                                      + "; `orbx-host read` saves the data track as an ISO image");
    if (file)
        if (const std::string why = cannotWrite(to); !why.empty())
            return complain(BadInput, why);

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);

    std::string error;
    Ref<orbx::ICDReader_Internal> drive = chooseDrive(library, words.operands[0], error);
    if (!drive)
        return complain(BadInput, error);
    Ref<orbx::ICDReader_Internal> target;
    if (!file && !(target = targetDrive(library, to, drive.get())))
        return BadInput;
    Ref<orbx::ICDR> source = discIn(drive.get());
    if (!source)
        return complainOfStep(report, "no disc can be read in " + driveTitle(drive.get()));
    if (source->IsBlank())
        return complain(BadInput, discInDrive(library, source.get()) + " is blank: there is nothing to copy");
    return file ? dumpInto(library, report, status, source.get(), to, *file)
                : copyOnto(library, report, status, source.get(), target.get(), to);
}

} // namespace host

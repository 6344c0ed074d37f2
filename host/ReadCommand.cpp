// orbx-host read <drive> <out.iso>: the data track of the disc in the drive as an ISO image,
// through the dump project's creator of the process-wide registry and the ISO serializer,
// which takes an image of one session of one data track.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/OutputFiles.h"
#include "host/Report.h"
#include "host/SourceDisc.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ITrack.h"
#include "orbx/SectorFormat.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

constexpr const char* kIsoFormat = "fileformat.discimage.iso";

// Why the disc has no track an ISO image can hold, or empty when it has one. An ISO image
// holds one mode-1 data track from its start; a disc of several tracks (audio beside data, a
// second session) or of a mode-2 track is kept whole only by an image of the library's own.
std::string notOneDataTrack(const OrbxLibrary& library, orbx::ICDR* disc)
{
    const std::int32_t tracks = disc->GetTrackCount();
    std::int32_t data = 0;
    bool mode2 = false;
    for (std::int32_t i = 0; i < tracks; ++i) {
        Ref<orbx::ITrack> track = Ref<orbx::ITrack>::adopt(disc->GetTrack(i));
        if (track && track->IsData()) {
            ++data;
            mode2 = mode2 || track->GetTrackType() == orbx::track_type::Mode2;
        }
    }
    const std::string where = discInDrive(library, disc);
    if (data == 0)
        return where + " holds no data track" + (disc->IsBlank() ? ": it is blank" : "");
    if (tracks > 1)
        return where + " holds " + std::to_string(tracks) + " tracks; an ISO image holds one data track: "
               + "`orbx-host copy` keeps the whole disc in a .vordisc file";
    if (mode2)
        return where + " holds a mode 2 data track; an ISO image holds mode 1 sectors: "
               + "`orbx-host copy` keeps the disc in a .vordisc file";
    return {};
}

} // namespace

int readCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 2)
        return complain(BadInput, "read takes a drive and an output file (orbx-host --help)");
    const std::wstring& out = words.operands[1];
    const std::wstring extension = lowerExtension(out);
    if (extension != L".iso" && extension != L".img")
        return complain(BadInput, "read makes an ISO image (.iso or .img), not " + utf8(out));
    if (const std::string why = cannotWrite(out); !why.empty())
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
    std::int32_t discError = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &discError));
    if (!disc)
        return complainOfStep(report, "no disc can be read in " + driveTitle(drive.get()));
    if (const std::string why = notOneDataTrack(library, disc.get()); !why.empty())
        return complain(BadInput, why);

    if (Interruption::requested())
        return endAborted(report);
    Ref<orbx::IDiscImageCreator> creator =
        sourceCreator(library, "ORBX_Project_CreateDumpDiscImageProject", disc.get(), &status);
    if (!creator)
        return complainOfStep(report, "the disc cannot be read");
    Ref<orbx::IDiscImage> image = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    if (!image)
        return complainOfStep(report, "the disc cannot be read");
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBlocks()) * 2048);

    if (Interruption::requested())
        return endAborted(report);
    OutputFiles made;
    made.add(out);
    Interruption::making(out);
    if (!saveImage(library, image.get(), out, kIsoFormat, &status))
        return complainOfStep(report, "cannot write " + utf8(out));
    Interruption::making({});
    report.line().finish();
    made.keep();
    std::printf("%s: %llu bytes, the data track of %s\n", utf8(out).c_str(),
                static_cast<unsigned long long>(fileBytes(out)), discInDrive(library, disc.get()).c_str());
    return Done;
}

} // namespace host

// orbx-host read <drive> <out.iso>: the data track of the disc in the drive as an ISO image,
// through the dump project's creator of the process-wide registry and the ISO serializer,
// which takes an image of one session of one data track. A medium written in place is one
// track over its whole capacity, whatever was written on it: its image ends where its file
// systems end.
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

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ITrack.h"
#include "orbx/SectorFormat.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IThreadedReadStream.h"

#include <windows.h>

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

constexpr const char* kIsoFormat = "fileformat.discimage.iso";
constexpr std::uint64_t kBlockBytes = 2048;
// The saving step of the progress line, as the ISO serializer reports it.
constexpr std::int32_t kSaving = 5;
constexpr std::uint32_t kByteStreamBlocks = 256;
constexpr std::uint32_t kReadAheadBytes = 4 * 1024 * 1024;
constexpr std::uint64_t kWholeWindow = ~std::uint64_t(0);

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

// The first blocks of the disc's data track into out: the blocks go beside it, as out.tmp,
// and take its place once all are there, so that a failure or Ctrl+C leaves out as it was.
int readBlocks(const OrbxLibrary& library, Report& report, HostStatusDevice& status, orbx::ICDR* disc,
               std::uint64_t blocks, const std::wstring& out)
{
    orbx::IManager* manager = library.manager();
    Ref<orbx::IBlockReadStream> track =
        Ref<orbx::IBlockReadStream>::adopt(disc->CreateReadStream(orbx::sector_format::Mode1, 0, 1));
    if (!track)
        return complainOfStep(report, "the disc cannot be read");
    if (track->GetBlockCount() < blocks)
        return complain(Failed, discInDrive(library, disc) + " ends at block " + std::to_string(track->GetBlockCount())
                                    + ", before its file systems do (block " + std::to_string(blocks) + ")");
    using orbx::IBlockReadStream, orbx::IReadStream, orbx::IThreadedReadStream;
    Ref<IBlockReadStream> window = Ref<IBlockReadStream>::adopt(
        manager->CreateProjectedBlockStream(track.get(), 0, blocks, kWholeWindow, &status));
    Ref<IReadStream> bytes;
    if (window)
        bytes = Ref<IReadStream>::adopt(
            manager->CreateBlock2NormalReadStream(window.get(), kByteStreamBlocks, &status));
    Ref<IThreadedReadStream> ahead;
    if (bytes)
        ahead = Ref<IThreadedReadStream>::adopt(
            manager->CreateThreadBufferedReadStream(bytes.get(), kReadAheadBytes, &status));
    if (!ahead)
        return complainOfStep(report, "the disc cannot be read");
    report.line().setTotalBytes(blocks * kBlockBytes);

    const std::wstring part = out + L".tmp";
    OutputFiles made;
    made.add(part);
    Interruption::making(part);
    Ref<orbx::IString> url = library.fileUrl(part);
    if (!url || !manager->WriteStreamToUrl(ahead.get(), url.get(), 0, kSaving, &status))
        return complainOfStep(report, "cannot write " + utf8(out));
    ahead.reset();
    report.line().finish();
    if (Interruption::requested())
        return endAborted(report);
    Interruption::making({});
    if (!MoveFileExW(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING))
        return complain(Failed,
                        "cannot write " + utf8(out) + " (Windows error " + std::to_string(GetLastError()) + ")");
    return Done;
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

    if (writtenInPlace(library, disc->GetDiscType())) {
        const RecordedVolumes volumes(disc.get());
        if (!volumes.found())
            return complain(BadInput, discInDrive(library, disc.get()) + " holds no ISO 9660 volume and no UDF "
                                                                         "partition: nothing tells where its data ends");
        if (Interruption::requested())
            return endAborted(report);
        if (int failed = readBlocks(library, report, status, disc.get(), volumes.endBlock(), out))
            return failed;
        std::printf("%s: %llu bytes, the data track of %s up to the end of its file systems\n", utf8(out).c_str(),
                    static_cast<unsigned long long>(fileBytes(out)), discInDrive(library, disc.get()).c_str());
        return Done;
    }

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

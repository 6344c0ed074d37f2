// orbx-host drives: every drive of the manager's enumeration with its INQUIRY texts and the
// disc types it reads and writes.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"

#include <cstdio>

namespace host {

namespace {

constexpr std::int32_t kDiscTypeCount = 20;

std::string readTypes(const OrbxLibrary& library, orbx::ICDReader* drive)
{
    std::string list;
    for (std::int32_t type = 0; type < kDiscTypeCount; ++type) {
        ReaderCaps caps{};
        if (drive->GetReadCaps(type, &caps) && caps.read)
            list += (list.empty() ? "" : " ") + library.discTypeName(type);
    }
    return list.empty() ? "-" : list;
}

std::string writeTypes(const OrbxLibrary& library, orbx::ICDReader* drive)
{
    orbx::Ref<orbx::ICDWriter> writer =
        drive->CanWrite() ? orbx::queryAs<orbx::ICDWriter>(drive, orbx::iid::CDWriter) : nullptr;
    std::string list;
    for (std::int32_t type = 0; writer && type < kDiscTypeCount; ++type) {
        WriterCaps caps{};
        if (writer->GetWriterCaps(type, &caps) && caps.write)
            list += (list.empty() ? "" : " ") + library.discTypeName(type);
    }
    return list.empty() ? "-" : list;
}

} // namespace

int drivesCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {}, {});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (!words.operands.empty())
        return complain(BadInput, "drives takes no operands (orbx-host --help)");

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    const int count = enumerateDrives(library);
    // The enumeration asks nothing between its drives: a Ctrl+C during it ends the command here.
    if (Interruption::requested())
        return endAborted(report);
    if (count == 0) {
        if (const std::string why = noDrivesReason(library); !why.empty())
            return complain(BadInput, why);
        std::printf("no drives\n");
        return Done;
    }
    for (int i = 0; i < count; ++i) {
        auto drive = orbx::Ref<orbx::ICDReader_Internal>::adopt(library.manager()->GetDrive(i));
        if (!drive)
            continue;
        const std::string letter = driveLetter(drive.get());
        std::printf("%d  %s%s%s\n", i, driveTitle(drive.get()).c_str(), letter.empty() ? "" : "  ", letter.c_str());
        std::printf("   reads:  %s\n", readTypes(library, drive.get()).c_str());
        std::printf("   writes: %s\n", writeTypes(library, drive.get()).c_str());
    }
    return Done;
}

} // namespace host

/*
 * Builds locator texts in layers: the drive address, then the sector format's name, then for a
 * session or track an "embobj:" wrapper with a byte slice. The plain string builders do the
 * formatting, while the IString builders fetch the disc, drive, start and length, and hand the
 * finished text to the library's manager. Nothing is kept between calls.
 */
#include "disc/DiscLocators.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "disc/SectorFormat.h"
#include "orbx/DriveInfo.h"

#include <cinttypes>
#include <cstdio>

namespace orbx {

namespace {

IString* managerString(const std::string& text)
{
    // The manager's reference is dropped on return; the new string's reference goes to the caller.
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    return manager ? manager->CreateString(text.c_str(), -1) : nullptr;
}

// The container of a session or track: the disc locator of its disc's drive in the format.
std::string containerOf(ICDRom* disc, std::int32_t sectorFormat)
{
    // A null disc or a disc without a drive ends as a null drive, which MakeDriveLocator writes as
    // 0/0/0.
    Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc ? disc->GetDrive() : nullptr);
    return MakeTrackTypeName(drive.get(), sectorFormat);
}

} // namespace

std::string MakeDriveLocator(ICDReader* drive)
{
    DriveInfo info{};
    if (drive)
        drive->GetDeviceInfo(&info);
    char text[64];
    // The casts print each address byte as signed, so 0xFF comes out as -1.
    std::snprintf(text, sizeof text, "mmcdisc:/%d/%d/%d/", static_cast<std::int8_t>(info.hostAdapter),
                  static_cast<std::int8_t>(info.target), static_cast<std::int8_t>(info.lun));
    return text;
}

std::string MakeTrackTypeName(ICDReader* drive, std::int32_t sectorFormat)
{
    return MakeDriveLocator(drive) + GetSectorFormatName(sectorFormat);
}

std::string MakeSliceLocator(const std::string& container, std::int32_t start, std::int32_t length,
                             std::int32_t blockSize)
{
    char slice[64];
    // Widening comes before the multiplication: block 1200000 of 2048 bytes starts at byte
    // 2457600000, more than a signed 32-bit value holds.
    std::snprintf(slice, sizeof slice, "#flat:slice(%" PRId64 ",%" PRId64 ")",
                  static_cast<std::int64_t>(start) * blockSize, static_cast<std::int64_t>(length) * blockSize);
    return "embobj:" + container + slice;
}

IString* MakeDiscLocator(ICDReader* drive, std::int32_t sectorFormat)
{
    return managerString(MakeTrackTypeName(drive, sectorFormat));
}

IString* MakeSessionLocator(ISession* session, std::int32_t sectorFormat)
{
    Ref<ICDR> disc = Ref<ICDR>::adopt(session->GetDisc());
    return managerString(MakeSliceLocator(containerOf(disc.get(), sectorFormat),
                                          static_cast<std::int32_t>(session->GetStart()),
                                          static_cast<std::int32_t>(session->GetLength()),
                                          GetSectorFormatBlockSize(sectorFormat)));
}

IString* MakeTrackLocator(ITrack* track, std::int32_t sectorFormat)
{
    Ref<ICDRom> disc = Ref<ICDRom>::adopt(track->GetDisc());
    return managerString(MakeSliceLocator(containerOf(disc.get(), sectorFormat),
                                          static_cast<std::int32_t>(track->GetStart()),
                                          static_cast<std::int32_t>(track->GetLength()),
                                          GetSectorFormatBlockSize(sectorFormat)));
}

} // namespace orbx

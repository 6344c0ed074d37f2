#include "drives/Dev_Plextor412.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"

namespace {
constexpr int kIn = 0;
constexpr int kNone = 2;
constexpr std::uint32_t kCapabilitiesBytes = 38;
} // namespace

const char* Dev_Plextor412::traceName() const { return "Dev_Plextor412"; }
std::uint8_t Dev_Plextor412::pageLength() const { return 0x32; }
bool Dev_Plextor412::clearsTrackReply() const { return true; }
std::uint32_t Dev_Plextor412::daoPageSettleMs() const { return kDaoPageSettleMs; }
bool Dev_Plextor412::checksPregapWrites() const { return false; }
bool Dev_Plextor412::sendsEveryFactor() const { return false; }

std::int32_t Dev_Plextor412::reportedAddress(std::int32_t address)
{
    DriveTrace("%s :: FirstWriteAdress: %d\n", traceName(), address);
    return address == -150 ? 0 : address;
}

void Dev_Plextor412::applyReportedSpeed(std::uint32_t factor, WriteParameters* out)
{
    speedCodeFromFactor(factor, out);
}

void Dev_Plextor412::readSpeedCode(WriteParameters* out)
{
    std::memset(transferBuffer_, 0, kCapabilitiesBytes);
    const std::uint8_t cdb[10] = {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, kCapabilitiesBytes, 0};
    executeCdb(10, cdb, kCapabilitiesBytes, kIn);
    executeCdb(10, cdb, kCapabilitiesBytes, kIn);
    DriveTrace("%s :: MODE SENSE retval: %d\n", traceName(), lastStatus_);
    const std::uint32_t factor = Be16(transferBuffer_ + 36) / 176;
    DriveTrace("%s :: GetConfig speed: %d\n", traceName(), static_cast<int>(factor));
    applyReportedSpeed(factor, out);
}

std::int32_t Dev_Plextor412::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    readSpeedCode(out);
    const std::int32_t status = readPage5(out);
    DriveTrace("%s :: MODE SENSE retval: %d\n", traceName(), lastStatus_);
    return status;
}

void Dev_Plextor412::traceSetConfig(int point, const WriteParameters&)
{
    if (point <= 3)
        DriveTrace("%s :: SetConfig %d\n", traceName(), point);
}

std::int32_t Dev_Plextor412::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                        std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    executeCdb(10, cdb, 0, kNone);
    executeCdb(10, cdb, 0, kNone);
    return 0;
}

bool Dev_Plextor412::endDao(TrackList*)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    executeCdb(10, cdb, 0, kNone);
    executeCdb(10, cdb, 0, kNone);
    return true;
}

#include "drives/Dev_Philips3600.h"

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"

namespace {
constexpr int kIn = 0;
constexpr int kNone = 2;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
} // namespace

const std::uint32_t* Dev_Philips3600::getWriteSpeeds() { return speedsOr(kDefaultSpeeds); }
std::uint32_t Dev_Philips3600::getDataBlockSize() { return ScsiDevice::getDataBlockSize(); }
std::uint32_t Dev_Philips3600::getMode2BlockSize() { return ScsiDevice::getMode2BlockSize(); }

std::int32_t Dev_Philips3600::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    const std::uint8_t cdb[10] = {0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    if (executeCdb(10, cdb, 28, kIn) == 0)
        DriveTrace("Dev_Philips3600 :: FirstWriteAdress: %d", static_cast<std::int32_t>(Be32(transferBuffer_ + 12)));
    if (executeCdb(10, cdb, 28, kIn) != 0)
        return senseData_[12] == 0x64 ? 0 : -1;
    if (Be32(transferBuffer_ + 16) == 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 12));
}

std::int32_t Dev_Philips3600::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    DriveTrace("Dev_ATAPIRecorder :: Fixation(c,c,%d,%d)", static_cast<std::int8_t>(c), track);
    if (!waitUntilReady(5000))
        return lastStatus_;
    if (raw_.savedParameters().testWrite)
        return 0;
    const std::uint8_t cdb[10] = {0x5B, 0x01, 2, 0, 0, track};
    if (executeCdb(10, cdb, 0, kNone) == 0)
        waitUntilReady(20000);
    return lastStatus_;
}

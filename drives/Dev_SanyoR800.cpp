#include "drives/Dev_SanyoR800.h"

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"

namespace {
constexpr int kNone = 2;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 0};
} // namespace

const char* Dev_SanyoR800::traceName() const { return "Dev_SanyoR800"; }
const std::uint32_t* Dev_SanyoR800::defaultSpeeds() const { return kDefaultSpeeds; }

bool Dev_SanyoR800::setSpeed(std::uint32_t speed) { return ScsiDevice::setSpeed(speed); }
bool Dev_SanyoR800::canErase() { return ScsiDevice::canErase(); }
bool Dev_SanyoR800::canEraseQuick() { return ScsiDevice::canEraseQuick(); }
bool Dev_SanyoR800::eraseDisc() { return ScsiDevice::eraseDisc(); }
bool Dev_SanyoR800::eraseQuick() { return ScsiDevice::eraseQuick(); }

std::int32_t Dev_SanyoR800::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    const std::int32_t speed = NormalizeSpeedFactor(in->speedCode);
    DriveTrace("Dev_SanyoR800 :: SetConfig speed: %d\n", speed);
    std::uint8_t cdb[12] = {0xBB, 0, 0xFF, 0xFF};
    PutBe16(cdb + 4, static_cast<std::uint32_t>(speed) * 177);
    DriveTrace("Dev_SanyoR800 :: SetConfig 1 retval: %d\n", executeCdb(12, cdb, 0, kNone));
    lastPauseSeconds_ = in->pauseSeconds;
    std::uint8_t* page = zeroPage5(1, *in);
    page[3] = 0xC4;
    PutBe16(page + 14, std::uint32_t(in->pauseSeconds) * 75);
    const std::int32_t status = selectPage5();
    DriveTrace("Dev_SanyoR800 :: SetConfig 2 ret: %d\n", status);
    return status;
}

std::int32_t Dev_SanyoR800::getNextWritableAddress(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    const std::int32_t next = Dev_Generic_CRD_BP4::getNextWritableAddress(a, b, c, d);
    if (lastStatus_ != 0)
        return next;
    return next != 0 ? next - 75 : 0;
}

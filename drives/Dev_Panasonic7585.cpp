#include "drives/Dev_Panasonic7585.h"

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"

namespace {

constexpr int kIn = 0;
constexpr int kNone = 2;
// Without a block descriptor: the 8-byte header, then the page.
constexpr std::uint32_t kPage05Bytes = 60;
constexpr std::uint32_t kPage2ABytes = 30;
constexpr std::uint16_t kPauseBlocks = 150;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 0};

bool UnitAttention(const std::uint8_t* sense) { return (sense[2] & 0x0F) == 6; }

} // namespace

Dev_Panasonic7585::Dev_Panasonic7585(ScsiManager* manager) : Dev_Panasonic7585(manager, "Dev_Panasonic7585") {}
Dev_Panasonic7585::Dev_Panasonic7585(ScsiManager* manager, const char* name)
    : Dev_Panasonic7582(manager, name, true)
{
}
Dev_Panasonic7585::~Dev_Panasonic7585() = default;

const std::uint32_t* Dev_Panasonic7585::defaultSpeeds() const { return kDefaultSpeeds; }

std::int32_t Dev_Panasonic7585::speedFactorOf(std::uint32_t kilobytesPerSecond) const
{
    return static_cast<std::int32_t>(kilobytesPerSecond / 176);
}

bool Dev_Panasonic7585::canErase() { return Dev_Generic_CRD_BP4::canErase(); }
bool Dev_Panasonic7585::canEraseQuick() { return Dev_Generic_CRD_BP4::canEraseQuick(); }
bool Dev_Panasonic7585::eraseDisc() { return Dev_Generic_CRD_BP4::eraseDisc(); }
bool Dev_Panasonic7585::eraseQuick() { return Dev_Generic_CRD_BP4::eraseQuick(); }

std::int32_t Dev_Panasonic7585::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t flags,
                                            std::int16_t blockSize)
{
    return Dev_Generic_CRD_BP4::writeBlocks(lba, count, flags, blockSize);
}

std::int32_t Dev_Panasonic7585::getWriteParameters(std::uint32_t ignored, WriteParameters* out)
{
    Dev_Panasonic7582::getWriteParameters(ignored, out);
    const char* name = traceName();
    const std::uint8_t page05[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, kPage05Bytes, 0};
    executeCdb(10, page05, kPage05Bytes, kIn);
    DriveTrace("%s :: GetConfig 1 retval: %d\n", name, lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    const std::uint8_t* r = transferBuffer_;
    out->testWrite = r[10] >> 4 & 1;
    out->underrunProtection = r[10] >> 6 & 1;

    const std::uint8_t page2A[10] = {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, kPage2ABytes, 0};
    executeCdb(10, page2A, kPage2ABytes, kIn);
    DriveTrace("%s :: GetConfig 2 retval: %d\n", name, lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    // Thirty bytes hold the page's current write speed of the older layout (page bytes 20-21).
    const std::int32_t factor = speedFactorOf(Be16(r + 8 + 20));
    DriveTrace("%s :: GetConfig speed: %d\n", name, factor);
    out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode(factor));
    return lastStatus_;
}

std::int32_t Dev_Panasonic7585::setWriteParameters(const WriteParameters* in, std::uint32_t save)
{
    Dev_Panasonic7582::setWriteParameters(in, save);
    const std::int32_t speed = NormalizeSpeedFactor(in->speedCode);
    DriveTrace("%s :: SetConfig speed: %d\n", traceName(), speed);
    std::uint8_t cdb[12] = {0xBB, 0, 0xFF, 0xFF};
    PutBe16(cdb + 4, static_cast<std::uint32_t>(speed) * 177);
    executeCdb(12, cdb, 0, kNone);
    std::uint8_t* page = zeroPage5(1, *in);
    page[3] = 0xC4;
    page[4] = 8;
    PutBe16(page + 14, kPauseBlocks);
    return selectPage5();
}

#include "drives/Dev_Panasonic7582.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kNone = 2;
constexpr std::uint32_t kDiscInfoBytes = 34;
constexpr std::uint32_t kBufferCapacityBytes = 12;
constexpr std::uint32_t kDefaultPauseBlocks = 150;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

} // namespace

Dev_Panasonic7582::Dev_Panasonic7582(ScsiManager* manager) : Dev_Panasonic7582(manager, "Dev_Panasonic7582", true) {}

Dev_Panasonic7582::Dev_Panasonic7582(ScsiManager* manager, const char* name, bool keepsUnderrun)
    : Dev_Generic_CRD_BP4(manager), name_(name), keepsUnderrun_(keepsUnderrun)
{
    DriveTrace("Konstruktor: NEW %s\n", name_);
}

Dev_Panasonic7582::~Dev_Panasonic7582() = default;

const char* Dev_Panasonic7582::traceName() const { return name_; }
const std::uint32_t* Dev_Panasonic7582::defaultSpeeds() const { return kDefaultSpeeds; }

std::int32_t Dev_Panasonic7582::getFreeBlocks() { return freeBlocks(false); }

std::int32_t Dev_Panasonic7582::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    out->testWrite = testWrite_;
    out->speedCode = speedCode_;
    out->blockLength = static_cast<std::uint16_t>(blockLength_);
    out->pauseSeconds = static_cast<std::uint16_t>(pauseBlocks_);
    out->underrunProtection = keepsUnderrun_ ? underrunProtection_ : 0;
    return 0;
}

std::int32_t Dev_Panasonic7582::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    testWrite_ = in->testWrite;
    speedCode_ = static_cast<std::int8_t>(in->speedCode);
    blockLength_ = in->blockLength;
    pauseBlocks_ = in->pauseSeconds;
    if (keepsUnderrun_)
        underrunProtection_ = in->underrunProtection;
    return 0;
}

bool Dev_Panasonic7582::canErase() { return ScsiDevice::canErase(); }
bool Dev_Panasonic7582::canEraseQuick() { return ScsiDevice::canEraseQuick(); }
bool Dev_Panasonic7582::eraseDisc() { return ScsiDevice::eraseDisc(); }
bool Dev_Panasonic7582::eraseQuick() { return ScsiDevice::eraseQuick(); }

std::uint16_t Dev_Panasonic7582::readDiscInformation()
{
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, kDiscInfoBytes, 0};
    return executeCdb(10, cdb, kDiscInfoBytes, kIn);
}

std::uint32_t Dev_Panasonic7582::codeWriteSpeed(std::int16_t code) const
{
    switch (code) {
    case 0: return 177;
    case 1: return 354;
    case 2: return 708;
    case 6: return 1062;
    case 8: return 1416;
    default: return 0xFF4F;
    }
}

std::uint16_t Dev_Panasonic7582::sendCodeSpeed(std::int16_t code)
{
    const std::uint32_t write = codeWriteSpeed(code);
    DriveTrace("%s :: WriteTrack speed: %d\n", name_, static_cast<int>(write));
    std::uint8_t cdb[12] = {0xBB, 0, 0xFF, 0xFF};
    PutBe16(cdb + 4, write);
    return executeCdb(12, cdb, 0, kNone);
}

std::uint32_t Dev_Panasonic7582::pauseBlocks(const WriteParameters& params) const
{
    return params.pauseSeconds ? params.pauseSeconds : kDefaultPauseBlocks;
}

std::uint16_t Dev_Panasonic7582::beforeTrackPage()
{
    readDiscInformation();
    return readDiscInformation();
}

std::uint16_t Dev_Panasonic7582::afterTrackPage(const WriteParameters& params)
{
    return sendCodeSpeed(params.speedCode);
}

bool Dev_Panasonic7582::beforeDaoParameters()
{
    readDiscInformation();
    readDiscInformation();
    return true;
}

bool Dev_Panasonic7582::afterDaoPage(const WriteParameters& params)
{
    sendCodeSpeed(params.speedCode);
    tavu::win32::sleep(kCueSheetSettleMs);
    return true;
}

std::int32_t Dev_Panasonic7582::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t flags,
                                            std::int16_t blockSize)
{
    const std::int32_t status = Dev_Generic_CRD_BP4::writeBlocks(lba, count, flags, blockSize);
    // The reply lands on the first block, which the caller sends again when the drive asks for
    // the write once more: it gets its bytes back. The drive takes the command after the write
    // (one command at a time), so the write has read them by then.
    std::uint8_t kept[kBufferCapacityBytes];
    std::memcpy(kept, transferBuffer_, sizeof kept);
    const std::uint8_t cdb[10] = {0x5C, 0, 0, 0, 0, 0, 0, 0, kBufferCapacityBytes, 0};
    executeCdb(10, cdb, kBufferCapacityBytes, kIn);
    std::memcpy(transferBuffer_, kept, sizeof kept);
    // The buffer read only paces the writes: a lost block must not hide behind its answer.
    lastStatus_ = static_cast<std::uint16_t>(status);
    return status;
}

std::int32_t Dev_Panasonic7582::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                           std::uint8_t)
{
    synchronizeCache();
    tavu::win32::sleep(kCloseRestMs);
    return 0;
}

std::int32_t Dev_Panasonic7582::fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    // A test write leaves nothing on the disc to close.
    if (testWrite_ != 0)
        return 0;
    const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0};
    return executeCdb(10, cdb, 0, kNone);
}

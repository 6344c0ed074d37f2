#include "drives/Dev_JVC2082.h"

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MmcFreeBlocks.h"

namespace {

constexpr int kIn = 0;
constexpr std::uint32_t kPage05Bytes = 60;
constexpr std::uint32_t kPage2ABytes = 30;
// The current write speed of the capabilities page as the shorter, older layout places it.
constexpr std::uint32_t kOldWriteSpeedOffset = 20;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};

bool UnitAttention(const std::uint8_t* sense) { return (sense[2] & 0x0F) == 6; }

// Where the page starts in a MODE SENSE(10) reply: behind the header and the block descriptors
// the header counts.
std::uint32_t PageOffset(const std::uint8_t* reply) { return 8 + Be16(reply + 6); }

} // namespace

const char* Dev_JVC2082::traceName() const { return "Dev_JVC2082"; }
const std::uint32_t* Dev_JVC2082::defaultSpeeds() const { return kDefaultSpeeds; }
std::int32_t Dev_JVC2082::firstPregapStart(const TrackList&) const { return -150; }

bool Dev_JVC2082::setSpeed(std::uint32_t speed) { return ScsiDevice::setSpeed(speed); }
bool Dev_JVC2082::canErase() { return ScsiDevice::canErase(); }
bool Dev_JVC2082::canEraseQuick() { return ScsiDevice::canEraseQuick(); }
bool Dev_JVC2082::eraseDisc() { return ScsiDevice::eraseDisc(); }
bool Dev_JVC2082::eraseQuick() { return ScsiDevice::eraseQuick(); }
std::int32_t Dev_JVC2082::getFreeBlocks() { return MmcFreeBlocks(*this); }

std::int32_t Dev_JVC2082::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t page05[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, kPage05Bytes, 0};
    executeCdb(10, page05, kPage05Bytes, kIn);
    DriveTrace("Dev_JVC2082 :: GetConfig 1 retval: %d\n", lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    const std::uint8_t* r = transferBuffer_;
    for (std::uint32_t i = 0; i < kPage05Bytes; ++i)
        DriveTrace("Dev_JVC2082 :: GetConfig i: %d: : %02x\n", static_cast<int>(i), r[i]);
    const std::uint32_t at = PageOffset(r);
    if (at + 3 > kPage05Bytes) {
        setError("The write parameters page lies beyond the %u bytes read", kPage05Bytes);
        return lastStatus_ = 65535;
    }
    readTestAndType_ = r[at + 2];
    out->testWrite = readTestAndType_ >> 4 & 1;
    out->underrunProtection = readTestAndType_ >> 6 & 1;
    out->pauseSeconds = lastPauseSeconds_;
    DriveTrace("Dev_JVC2082 :: GetConfig 2 testwrite: %d\n", out->testWrite);
    DriveTrace("Dev_JVC2082 :: GetConfig 2 page05->writeparm.test_and_type: %d\n", readTestAndType_);

    const std::uint8_t page2A[10] = {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, kPage2ABytes, 0};
    executeCdb(10, page2A, kPage2ABytes, kIn);
    DriveTrace("Dev_JVC2082 :: GetConfig 2 retval: %d\n", lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    // A reply with a block descriptor does not reach the speed in 30 bytes: the code stays.
    const std::uint32_t speedAt = PageOffset(r) + kOldWriteSpeedOffset;
    if (speedAt + 2 <= kPage2ABytes) {
        const std::int32_t factor = static_cast<std::int32_t>(Be16(r + speedAt) / 176);
        DriveTrace("Dev_JVC2082 :: GetConfig speed: %d\n", factor);
        out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode(factor));
    }
    return lastStatus_;
}

std::int32_t Dev_JVC2082::setWriteParameters(const WriteParameters* in, std::uint32_t save)
{
    DriveTrace("Dev_JVC2082 :: SetConfig 2 testwrite: %d\n", in->testWrite);
    const std::int32_t status = Dev_Generic_CRD_BP4::setWriteParameters(in, save);
    DriveTrace("Dev_JVC2082 :: SetConfig 2 page05->writeparm.test_and_type: %02x\n", transferBuffer_[10]);
    return status;
}

std::int32_t Dev_JVC2082::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t a,
                                     std::uint8_t b, std::int32_t c, std::int32_t d, std::uint8_t e,
                                     std::uint8_t leaveOpen)
{
    const std::int32_t status = Dev_Generic_CRD_BP4::writeTrack(kind, dataForm, track, a, b, c, d, e, leaveOpen);
    // The track's page carries the write type and the test write and underrun bits just read.
    const std::uint8_t sent = static_cast<std::uint8_t>(1 | (readTestAndType_ & 0x50));
    DriveTrace("Dev_JVC2082 :: WriteTrack testwrite: %d\n", sent >> 4 & 1);
    DriveTrace("Dev_JVC2082 :: WriteTrack page05->writeparm.test_and_type: %02x\n", sent);
    return status;
}

std::int32_t Dev_JVC2082::getNextWritableAddress(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    const std::int32_t next = Dev_Generic_CRD_BP4::getNextWritableAddress(a, b, c, d);
    DriveTrace("Dev_JVC2082 :: FirstWriteAdress: %ld\n", static_cast<long>(next));
    return next;
}

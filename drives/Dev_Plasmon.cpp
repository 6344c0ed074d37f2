#include "drives/Dev_Plasmon.h"

#include <cstddef>
#include <cstring>

#include "drives/BigEndian.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kAllPagesBytes = 479;
constexpr std::uint32_t kPage23ListBytes = 24;
constexpr std::uint32_t kPagesListBytes = 48;
constexpr std::uint32_t kPagesWith21ListBytes = 82;
constexpr std::uint32_t kSessionEntries = 100;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

// Page 0x23's speed byte: 1 for speed code 0, 2 for 1, another code keeps what the drive has.
void PutSpeed(std::uint8_t* at, std::int16_t speedCode)
{
    if (speedCode == 0)
        *at = 1;
    else if (speedCode == 1)
        *at = 2;
}

} // namespace

const std::uint32_t* Dev_Plasmon::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint16_t Dev_Plasmon::loadTray()
{
    const std::uint8_t cdb[10] = {0xE7, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::uint16_t Dev_Plasmon::ejectTray()
{
    const std::uint8_t cdb[10] = {0xE7, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Plasmon::readAllPages()
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x3F, 0, 0, 0, 0, kAllPagesBytes >> 8, kAllPagesBytes & 0xFF, 0};
    std::memset(transferBuffer_, 0, kAllPagesBytes);
    std::uint16_t status = executeCdb(10, cdb, kAllPagesBytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    return status;
}

std::int32_t Dev_Plasmon::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    if (const std::int32_t status = readAllPages(); status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[2];
    out->speedCode = static_cast<std::int16_t>(r[76] != 1);
    out->testWrite = r[77] != 0;
    out->blockLength = static_cast<std::uint16_t>(Be16(r + 14));
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = b >> 5 & 1;
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = 2;
    return 0;
}

std::int32_t Dev_Plasmon::setWriteParameters(const WriteParameters* in, std::uint32_t withPage21)
{
    if (const std::int32_t status = readAllPages(); status != 0)
        return status;
    // Page 0x23 alone first: the drive takes the speed and the test write from it.
    std::uint8_t* list = transferBuffer_;
    list[0] = list[1] = 0;  // the mode data length is reserved in MODE SELECT
    PutBe24(list + 13, in->blockLength);
    list[16] = 0x23;
    list[17] = 6;
    PutSpeed(list + 18, in->speedCode);
    list[19] = in->testWrite;
    const std::uint8_t first[10] = {0x55, 0, 0, 0, 0, 0, 0, 0, kPage23ListBytes, 0};
    executeCdb(10, first, kAllPagesBytes, kOut);

    if (const std::int32_t status = readAllPages(); status != 0)
        return status;
    list[0] = list[1] = 0;
    PutSpeed(list + 18, in->speedCode);
    list[77] = in->testWrite;
    PutBe24(list + 13, in->blockLength);
    if (withPage21) {
        list[51] = static_cast<std::uint8_t>((list[51] & 0xE0) | (in->trackMode & 3) | ((in->mediumFlags[2] & 1) << 2) |
                                             ((in->vendorBytes[0] & 1) << 3));
        list[52] = in->vendorBytes[5];
    }
    const std::uint8_t length = static_cast<std::uint8_t>(withPage21 ? kPagesWith21ListBytes : kPagesListBytes);
    const std::uint8_t second[10] = {0x55, 0, 0, 0, 0, 0, 0, 0, length, 0};
    return executeCdb(10, second, kAllPagesBytes, kOut);
}

std::int32_t Dev_Plasmon::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0xE5, 0, 0, 0, 0, track, 0, 0, sizeof(TocEntryRecord), 0};
    if (executeCdb(10, cdb, sizeof(TocEntryRecord), kIn) == 0) {
        std::memcpy(&trackRecord_, transferBuffer_, sizeof trackRecord_);
        std::uint8_t* size = reinterpret_cast<std::uint8_t*>(&trackRecord_) + offsetof(TocEntryRecord, trackSizeBe);
        PutBe32(size, Be32(size) + 2);
    }
    return lastStatus_;
}

std::int32_t Dev_Plasmon::readToc(std::uint16_t format, std::uint8_t track)
{
    if (format == 0x40)
        std::memset(sessionData_, 0, sizeof sessionData_);
    else
        std::memset(tocData_, 0, sizeof tocData_);
    std::memset(transferBuffer_, 0, kTocReadBytes);
    const std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, track, kTocReadBytes >> 8, kTocReadBytes & 0xFF,
                                  static_cast<std::uint8_t>(format)};
    if (executeCdb(10, cdb, kTocReadBytes, kIn) == 0) {
        if (format == 0) {
            std::memcpy(tocData_, transferBuffer_, kTocReadBytes);
        } else if (format == 0xC0) {
            std::memcpy(extraTocData_, transferBuffer_, kTocReadBytes);
        } else if (format == 0x40) {
            // Every address but that of the table's last entry is lowered by 150. The entry
            // after the copy's end is taken as empty rather than read from beyond it.
            std::memcpy(sessionData_, transferBuffer_, kTocReadBytes);
            for (std::uint32_t k = 0; k < kSessionEntries; ++k) {
                std::uint8_t* address = sessionData_ + 8 + 8 * k;
                const std::uint32_t nextAt = 16 + 8 * k;
                const std::int32_t following =
                    nextAt + 4 <= sizeof sessionData_ ? static_cast<std::int32_t>(Be32(sessionData_ + nextAt)) : 0;
                const std::int32_t value = static_cast<std::int32_t>(Be32(address));
                if (value > 0 && following != 0)
                    PutBe32(address, static_cast<std::uint32_t>(value - 150));
            }
        }
    }
    lastStatus_ = 0;
    return 0;
}

std::int32_t Dev_Plasmon::getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t c, std::int32_t d)
{
    const std::uint8_t cdb[10] = {0xE2, 0, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(kind | mode), 0, 0, 0,
                                  static_cast<std::uint8_t>(c), 6, 0};
    if (executeCdb(10, cdb, 6, kIn) != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 1));
}

std::int32_t Dev_Plasmon::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t byte9,
                                     std::uint8_t extra, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    const std::uint8_t code = static_cast<std::uint8_t>((mode == 3 ? 2 : mode) | kind | extra);
    const std::uint8_t cdb[10] = {0xE6, 0, 0, 0, 0, 0, code, 0, 0, byte9};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_Plasmon::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

std::int32_t Dev_Plasmon::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Plasmon::fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0xE9, a, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(b | c), 0};
    // A refused fixation leaves the disc open.
    if (const std::uint16_t status = executeCdb(10, cdb, 0, kNone))
        return status;
    if (a == 1 && testUnitReady() != 0)
        waitUntilReady(20000);
    return lastStatus_;
}

#include "drives/Dev_IMS521.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kPageBytes = 24;
const std::uint32_t kDefaultSpeeds[] = {1, 0};

void swapWords(std::uint8_t* data, std::uint32_t bytes)
{
    for (std::uint32_t i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}

} // namespace

const std::uint32_t* Dev_IMS521::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_IMS521::getDefaultSpeed() { return 0; }

std::uint16_t Dev_IMS521::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    const std::uint16_t status = readBlocks(lba, static_cast<std::int32_t>(count), 2352);
    if (status == 0 || (senseData_[2] & 0x0F) == 1)
        swapWords(transferBuffer_, std::min<std::uint32_t>(count * 2352, kTransferBufferBytes));
    return lastStatus_;
}

std::uint32_t Dev_IMS521::getLastSessionStart(std::uint32_t* lba)
{
    *lba = 0;
    std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x40};
    if (executeCdb(10, cdb, 12, kIn) != 0)
        return 0;
    cdb[6] = transferBuffer_[2];
    if (executeCdb(10, cdb, 12, kIn) != 0)
        return 0;
    *lba = Be32(transferBuffer_ + 8);
    return transferBuffer_[6];
}

std::uint16_t Dev_IMS521::loadTray()
{
    const std::uint8_t cdb[10] = {0xE7, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::uint16_t Dev_IMS521::ejectTray()
{
    const std::uint8_t cdb[10] = {0xE7, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    return executeCdb(10, cdb, 0, kNone);
}

void Dev_IMS521::readPage23(const std::uint8_t* r, WriteParameters* out)
{
    const std::uint8_t b = r[2];
    out->blockLength = static_cast<std::uint16_t>(r[14] << 8 | r[15]);
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = b >> 5 & 1;
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = 2;
}

std::int32_t Dev_IMS521::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x23, 0, 0, 0, 0, 0, kPageBytes, 0};
    std::uint16_t status = executeCdb(10, cdb, kPageBytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    readPage23(transferBuffer_, out);
    out->testWrite = transferBuffer_[19] != 0;
    out->speedCode = 0;
    out->underrunProtection = 0;
    return 0;
}

std::uint8_t Dev_IMS521::speedByte(const WriteParameters&) { return 2; }

std::int32_t Dev_IMS521::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, kPageBytes);
    list[7] = 8;
    PutBe24(list + 13, in->blockLength);
    list[16] = 0x23;
    list[17] = 6;
    list[18] = speedByte(*in);
    list[19] = in->testWrite;
    const std::uint8_t cdb[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kPageBytes, 0};
    return executeCdb(10, cdb, kPageBytes, kOut);
}

std::int32_t Dev_IMS521::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0xE5, 0, 0, 0, 0, track, 0, 0, sizeof(TocEntryRecord), 0};
    if (executeCdb(10, cdb, sizeof(TocEntryRecord), kIn) != 0)
        trackRecord_ = TocEntryRecord{};
    else
        std::memcpy(&trackRecord_, transferBuffer_, sizeof trackRecord_);
    return lastStatus_;
}

std::int32_t Dev_IMS521::readToc(std::uint16_t format, std::uint8_t track)
{
    if (format == 0x40)
        std::memset(sessionData_, 0, sizeof sessionData_);
    else
        std::memset(tocData_, 0, sizeof tocData_);
    std::memset(transferBuffer_, 0, kTocReadBytes);
    const std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, track, kTocReadBytes >> 8, kTocReadBytes & 0xFF,
                                  static_cast<std::uint8_t>(format)};
    if (executeCdb(10, cdb, kTocReadBytes, kIn) == 0) {
        const std::uint8_t* r = transferBuffer_;
        if (format == 0) {
            std::memcpy(tocData_, r, kTocReadBytes);
        } else if (format == 0xC0) {
            std::memcpy(extraTocData_, r, kTocReadBytes);
        } else if (format == 0x40) {
            // The table has room for sessions 1 to 99 only.
            const std::uint32_t last = r[3];
            for (std::uint32_t k = 0; k < 100; ++k)
                sessionData_[4 + 8 * k] = static_cast<std::uint8_t>(k + 1);
            if (last >= 1 && last <= 99) {
                sessionData_[2] = static_cast<std::uint8_t>(last);
                sessionData_[3] = static_cast<std::uint8_t>(last + 1);
                sessionData_[8 * last - 2] = r[6];
                std::memcpy(sessionData_ + 8 * last, r + 8, 4);
            }
        }
    }
    lastStatus_ = 0;
    return 0;
}

std::int32_t Dev_IMS521::getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t, std::int32_t)
{
    const std::uint8_t type = static_cast<std::uint8_t>(kind | (kind == 4 ? 0 : (mode & 3)));
    const std::uint8_t cdb[10] = {0xE2, 0, 0, type, 0, 0, 0, 0, 6, 0};
    if (executeCdb(10, cdb, 6, kIn) != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 1));
}

std::int32_t Dev_IMS521::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t, std::uint8_t,
                                    std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    swapFrom_ = 0;
    WriteParameters params{};
    std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t code = mode;
    if (kind != 0) {
        params.blockLength = 2352;
        code = 4;
    } else if (mode == 1) {
        params.blockLength = 2048;
        code = 1;
    } else if (mode == 2 || mode == 3) {
        params.blockLength = 2336;
        code = 2;
    } else if (mode == 15) {
        params.blockLength = 2352;
        code = 0;
    }
    status = setWriteParameters(&params, 0);
    if (status != 0)
        return status;
    const std::uint8_t cdb[10] = {0xE6, 0, 0, 0, 0, 0, code, 0, 0, 0};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_IMS521::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    DriveTrace("Dev_IMS521 :: Write_1( lba: %li, blockcount: %li, blocksize: %li )",
               static_cast<long>(static_cast<std::int32_t>(lba)), static_cast<long>(count),
               static_cast<long>(blockSize));
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    const bool swap = stride == 2352 && static_cast<std::int32_t>(lba) >= swapFrom_;
    std::uint8_t cdb[10] = {0x2A, 0};
    if (!swap && count <= kMaxBlocksPerWrite) {
        // The blocks go out as they stand: an asynchronous request may take them.
        PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
        return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
    }
    // Swapping or moving changes the transfer buffer, which an asynchronous command would still
    // be reading while the next piece is made, and which the media driver sends again after a
    // failure: the pieces are made from a copy and each is waited for, and the caller's blocks
    // are put back at the end.
    clearAsyncRequest();
    const std::size_t bytes = std::size_t(count) * stride;
    staging_.assign(transferBuffer_, transferBuffer_ + bytes);
    std::int32_t status = 0;
    for (std::int32_t done = 0; done < count; done += kMaxBlocksPerWrite) {
        const std::int32_t n = std::min(kMaxBlocksPerWrite, count - done);
        std::memcpy(transferBuffer_, staging_.data() + std::size_t(done) * stride, std::size_t(n) * stride);
        if (swap)
            swapWords(transferBuffer_, static_cast<std::uint32_t>(n) * stride);
        PutBe16(cdb + 7, static_cast<std::uint32_t>(n));
        status = executeCdbRetry(10, cdb, static_cast<std::uint32_t>(n) * stride, kOut);
        if (status != 0)
            break;
    }
    std::memcpy(transferBuffer_, staging_.data(), bytes);
    return status;
}

std::int32_t Dev_IMS521::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    if (executeCdb(10, cdb, 0, kNone) != 0 && senseData_[12] == 0x34)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_IMS521::fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0xE9, a, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(b | c), 0};
    executeCdb(10, cdb, 0, kNone);
    lastStatus_ = 0;
    if (a == 1 && testUnitReady() != 0)
        waitUntilReady(20000);
    return lastStatus_;
}

#include "drives/Dev_RO1420.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/HostLeadDao.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kPage31Reply = 16;
constexpr std::int32_t kLeadOutPiece = 20;
const std::uint32_t kSpeeds[] = {1, 2, 0};

// Lead-in in pieces of 20 and the first pregap in pieces of 15 at their own addresses; the
// layout counts logical block addresses and carries the disc mode itself.
const HostLeadDao::Form kForm{.cdbLength = 10,
                               .layoutBase = 0,
                               .audioType = 0,
                               .rawDiscMode = true,
                               .leadInPiece = 20,
                               .pregapPiece = 15,
                               .leadInAtZero = false};

void swapWords(std::uint8_t* data, std::uint32_t bytes)
{
    for (std::uint32_t i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}

std::uint8_t speedNibble(std::int16_t code)
{
    switch (code) {
    case 0: return 0x10;
    case 2:
    case 99: return 0x40;
    default: return 0x20;
    }
}

} // namespace

const std::uint32_t* Dev_RO1420::getWriteSpeeds() { return kSpeeds; }
bool Dev_RO1420::canLoadTray() { return false; }
bool Dev_RO1420::supportsDao() { return true; }
std::uint32_t Dev_RO1420::getDataBlockSize() { return kRawBlockBytes; }
std::uint32_t Dev_RO1420::getMode2BlockSize() { return kRawBlockBytes; }

std::uint16_t Dev_RO1420::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    if (std::uint64_t(count) * kRawBlockBytes > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[12] = {0xD8, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count);
    if (executeCdb(12, cdb, count * kRawBlockBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_RO1420::getFreeBlocks()
{
    const std::int32_t next = getNextWritableAddress(0, 1, 0, 0);
    if (next < 0)
        return 0;
    const std::uint8_t cdb[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 2, 0};
    if (executeCdb(10, cdb, 8, kIn) != 0)
        return 0;
    return static_cast<std::int32_t>(Be32(transferBuffer_)) - next;
}

std::int32_t Dev_RO1420::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x31, 0, kPage31Reply, 0};
    std::uint16_t status = executeCdb(6, cdb, kPage31Reply, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
    const std::uint8_t nibble = r[15] >> 4;
    out->speedCode = nibble == 1 ? 0 : nibble == 4 ? 2 : 1;
    out->testWrite = r[15] & 1;
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (r[3] >> 2 & 1));
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = 2;
    out->underrunProtection = 0;
    return 0;
}

std::int32_t Dev_RO1420::sendSelect(std::uint32_t length)
{
    // No PF bit: the drive's pages are its own, not those of the standard.
    const std::uint8_t cdb[6] = {0x15, 0, 0, 0, static_cast<std::uint8_t>(length), 0};
    if (executeCdb(6, cdb, length, kOut) == 0)
        return 0;
    return executeCdb(6, cdb, length, kOut);
}

std::int32_t Dev_RO1420::setWriteParameters(const WriteParameters* in, std::uint32_t withPage21)
{
    if (withPage21 && setWriteParameters(in, 0) != 0)
        return -1;
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 28);
    b[3] = 8;
    PutBe24(b + 9, in->blockLength);
    std::uint32_t length = 16;
    if (withPage21) {
        b[12] = 0x21;
        b[13] = 14;
        b[15] = in->blockLength == kRawBlockBytes ? 4 : 1;
        length = 28;
    } else {
        b[12] = 0x31;
        b[13] = 2;
        b[15] = static_cast<std::uint8_t>(speedNibble(in->speedCode) | (in->testWrite & 0x0F));
    }
    return sendSelect(length);
}

std::int32_t Dev_RO1420::getNextWritableAddress(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    const std::uint8_t cdb[10] = {0xE2, 0, static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(a | b), 0, 0, 0,
                                  static_cast<std::uint8_t>(c), 6, 0};
    if (executeCdb(10, cdb, 6, kIn) != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 1));
}

std::int32_t Dev_RO1420::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t, std::uint8_t,
                                    std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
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
    status = setWriteParameters(&params, 1);
    if (status != 0)
        return status;
    const std::uint8_t cdb[10] = {0xE6, 0, 0, 0, 0, 0, code, 0, 0, 0};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_RO1420::writeBlocks(std::uint32_t, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    // The blocks are swapped in the transfer buffer, swapped back and the next piece moved into
    // place after each command: the drive must have read them by then, so the commands run
    // synchronously even when the caller asked for an asynchronous one (it then finds the
    // write ended at its first poll).
    clearAsyncRequest();
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    // WRITE(6) reads a count of 0 as 256 blocks: nothing to write sends nothing.
    if (count == 0)
        return lastStatus_ = 0;
    const bool swap = stride == kRawBlockBytes;
    // The count is one byte of the command.
    const std::int32_t per = swap ? kMaxBlocksPerWrite : std::min(count, 255);
    std::int32_t status = 0;
    for (std::int32_t done = 0; done < count && status == 0; done += per) {
        const std::int32_t n = std::min(per, count - done);
        const std::uint32_t bytes = static_cast<std::uint32_t>(n) * stride;
        if (done > 0)
            std::memmove(transferBuffer_, transferBuffer_ + std::size_t(done) * stride, bytes);
        if (swap)
            swapWords(transferBuffer_, bytes);
        const std::uint8_t cdb[6] = {0x0A, 0, 0, 0, static_cast<std::uint8_t>(n), 0};
        status = executeCdbRetry(6, cdb, bytes, kOut);
        // Swapped back, so that a caller that fills only part of the next blocks (the lead-in's
        // times) finds its own bytes.
        if (swap)
            swapWords(transferBuffer_, bytes);
    }
    return status;
}

std::int32_t Dev_RO1420::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_RO1420::fixation(std::uint8_t, std::uint8_t b, std::uint8_t c, std::uint8_t)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    if (params.testWrite)
        return 0;
    const std::uint8_t cdb[10] = {0xE9, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>((c > 0 ? 8 : 0) | b), 0};
    return executeCdb(10, cdb, 0, kNone);
}

bool Dev_RO1420::readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut)
{
    return HostLeadDao(*this, kForm).readLeadLengths(leadIn, leadOut);
}

bool Dev_RO1420::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0) {
        setError("No tracks to write");
        lastStatus_ = kFailedStatus;
        return false;
    }
    if (tracks->count > HostLeadDao::kMaxTracks) {
        setError("%d tracks do not fit the disc layout of this drive (at most %d)", tracks->count,
                 HostLeadDao::kMaxTracks);
        lastStatus_ = kFailedStatus;
        return false;
    }
    HostLeadDao dao(*this, kForm);
    std::uint32_t leadIn = 0;
    if (!readLeadLengths(&leadIn, &leadOutLength_))
        return false;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 12);
    b[1] = 0xA8;
    b[3] = 8;
    PutBe24(b + 9, kRawBlockBytes);
    const std::uint8_t select[6] = {0x15, 0x10, 0, 0, 12, 0};
    if (executeCdb(6, select, 12, kOut) != 0 || !dao.sendLayout(*tracks))
        return false;
    return dao.startWriting(tracks->entries[0], leadIn);
}

bool Dev_RO1420::endDao(TrackList* tracks)
{
    return HostLeadDao(*this, kForm).finish(tracks, leadOutLength_, kLeadOutPiece);
}

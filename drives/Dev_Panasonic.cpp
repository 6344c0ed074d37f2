#include "drives/Dev_Panasonic.h"

#include <cstring>

#include "device/AspiRequestBlocks.h"
#include "device/SenseInfo.h"
#include "drives/BigEndian.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kAllPagesBytes = 108;
constexpr std::uint32_t kParametersSelectBytes = 20;
constexpr std::uint32_t kFirstTrackSelectBytes = 28;
constexpr std::uint32_t kNextTrackBytes = 12;
constexpr std::int32_t kRawBlockBytes = 2352;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};

// Page 0x23's flags byte: bit 0 set, bit 1 the test write, bits 2 and 3 clear, the rest kept.
std::uint8_t WriteFlags(std::uint8_t kept, std::uint8_t testWrite)
{
    return static_cast<std::uint8_t>((kept & ~0x0E) | 0x01 | (testWrite ? 0x02 : 0));
}

} // namespace

const std::uint32_t* Dev_Panasonic::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_Panasonic::getDefaultSpeed() { return 2; }

std::uint16_t Dev_Panasonic::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    if (std::uint64_t(count) * kRawBlockBytes > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[12] = {0xD4, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count);
    if (executeCdb(12, cdb, count * kRawBlockBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_Panasonic::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x3F, 0, kAllPagesBytes, 0};
    std::uint16_t status = executeCdb(6, cdb, kAllPagesBytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    out->blockLength = static_cast<std::uint16_t>(Be16(r + 10));
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (b >> 5 & 1));
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->testWrite = r[107] >> 1 & 1;
    out->speedCode = static_cast<std::int16_t>(r[62] == 2 ? 1 : r[62] == 4 ? 2 : 0);
    out->pauseSeconds = 2;
    return 0;
}

std::int32_t Dev_Panasonic::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    // The reply's header and block descriptor, then pages 0x20 (speed) and 0x23 (flags).
    std::uint8_t* list = transferBuffer_;
    list[0] = 0;
    list[3] = 8;
    list[8] = 0;
    PutBe24(list + 9, in->blockLength);
    list[12] = 0x20;
    list[13] = 2;
    list[14] = static_cast<std::uint8_t>(in->speedCode == 0 ? 1 : in->speedCode == 2 ? 4 : 2);
    list[15] = 0;
    list[16] = 0x23;
    list[17] = 2;
    list[18] = 0;
    list[19] = WriteFlags(list[19], in->testWrite);
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kParametersSelectBytes, 0};
    return executeCdb(6, cdb, kParametersSelectBytes, kOut);
}

std::int32_t Dev_Panasonic::readNextTrack()
{
    const std::uint8_t cdb[10] = {0xE9, 0, 0, 0, 0, 0, 0, 0, kNextTrackBytes, 0x40};
    return executeCdb(10, cdb, kNextTrackBytes, kIn);
}

std::int32_t Dev_Panasonic::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (readNextTrack() != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 4)) + 150;
}

std::int32_t Dev_Panasonic::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t, std::uint8_t,
                                       std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    if (readNextTrack() != 0)
        return -1;
    const std::uint8_t track = transferBuffer_[3];
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return -1;
    if (track == 1) {
        // The disc's first track fixes the block length and the track's form for the session.
        std::uint8_t* list = transferBuffer_;
        list[0] = list[1] = list[2] = 0;
        list[3] = 8;
        list[4] = 0;
        list[8] = 0;
        PutBe24(list + 9, mode == 1 || mode == 2 ? 2048 : mode == 3 ? 2324 : 2352);
        list[12] = 0x23;
        list[13] = 2;
        list[14] = 0;
        list[15] = WriteFlags(list[15], params.testWrite);
        list[16] = 0x24;
        list[17] = 10;
        list[18] = static_cast<std::uint8_t>(mode == 2 || mode == 3 ? 0x20 : 0);
        list[19] = 0;
        PutBe32(list + 20, 0);
        PutBe32(list + 24, 0x00012345);
        const std::uint8_t select[6] = {0x15, 0x10, 0, 0, kFirstTrackSelectBytes, 0};
        if (executeCdb(6, select, kFirstTrackSelectBytes, kOut) != 0)
            return -1;
    }
    const std::uint8_t form = mode == 1 ? 2 : mode == 2 ? 4 : mode == 3 ? 8 : 0;
    const std::uint8_t cdb[10] = {0xE2, 0, form, static_cast<std::uint8_t>(kind == 4 ? 0 : 0x40), track, 1, 0, 0, 0,
                                  0x40};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Panasonic::writeBlocks(std::uint32_t, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || count > kMaxBlocksPerWrite || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes cannot go in one write", count, blockSize);
        return lastStatus_ = 65535;
    }
    if (count == 0)
        return lastStatus_ = 0;
    const std::uint8_t cdb[6] = {0x0A, 0, 0, 0, static_cast<std::uint8_t>(count), 0};
    // The drive's answer without an additional sense code is a write done; a command it never
    // answered (a time-out, a transport failure) carries no sense at all and is not.
    if (executeCdbRetry(6, cdb, static_cast<std::uint32_t>(count) * stride, kOut) != 0 &&
        SenseLayoutOf(senseData_) != SenseLayout::Unknown && DecodeSense(senseData_, aspi::kSenseBytes).asc == 0)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_Panasonic::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                       std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Panasonic::fixation(std::uint8_t a, std::uint8_t, std::uint8_t c, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0xE3, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(c ? 1 : 0), 0};
    if (executeCdb(10, cdb, 0, kNone) == 0 && a == 1 && testUnitReady() != 0)
        waitUntilReady(20000);
    return lastStatus_;
}

#include "drives/Dev_Sony924.h"

#include <algorithm>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;
constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::int32_t kMaxCapacity = 400000;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
} // namespace

const std::uint32_t* Dev_Sony924::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_Sony924::getDefaultSpeed() { return 6; }
bool Dev_Sony924::canLoadTray() { return false; }

std::uint16_t Dev_Sony924::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    DriveTrace("ReadCDDA( 0xD8, %li, %li )", static_cast<long>(lba), static_cast<long>(count));
    if (std::uint64_t(count) * 2352 > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[12] = {0xD8, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count);
    if (executeCdb(12, cdb, count * 2352, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_Sony924::getFreeBlocks()
{
    std::int32_t a = getNextWritableAddress(0, 0, 0, 0);
    if (a < 0)
        a = 0;
    const std::uint8_t cdb[6] = {0x1A, 0, 0x22, 0, 44, 0};
    if (executeCdb(6, cdb, 44, kIn) != 0)
        return 0;
    const std::uint8_t* r = transferBuffer_;
    for (int i = 24; i <= 27; ++i)
        DriveTrace("%d: %02x\n", i, r[i]);
    std::int32_t c = MsfToLba(Msf(r[25], r[26], r[27]));
    if (c < 0 || c > kMaxCapacity)
        c = 0;
    return std::max(c - a, 0);
}

std::uint16_t Dev_Sony924::readReply()
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x3F, 0, kReplyBytes, 0};
    std::uint16_t status = executeCdb(6, cdb, kReplyBytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    return status;
}

void Dev_Sony924::fillFromReply(WriteParameters* out) const
{
    const std::uint8_t* r = transferBuffer_;
    out->speedCode = r[150] == 1 ? 1 : r[150] == 3 ? 2 : 0;
    out->testWrite = (r[75] >> 1) & 1;
    out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = (r[96] & 0xC0) == 0xC0 ? 0 : 1;
    out->mediumFlags[2] = r[82] == 0x80;
    out->mediumFlags[3] = 1;
    out->mediumFlags[4] = 1;
    out->trackMode = r[83];
    for (int i = 0; i < 4; ++i)
        out->vendorBytes[1 + i] = r[124 + i];
    const std::uint8_t tail[8] = {r[115], r[82], r[83], static_cast<std::uint8_t>(r[96] >> 6), r[117], r[84], r[99],
                                  r[116]};
    for (int i = 0; i < 8; ++i)
        out->vendorBytes[5 + i] = tail[i];
    out->pauseSeconds = 2;
    out->underrunProtection = 0;
}

std::int32_t Dev_Sony924::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint16_t status = readReply();
    if (status != 0)
        return status;
    fillFromReply(out);
    return 0;
}

void Dev_Sony924::applyToReply(const WriteParameters& in, std::uint32_t trackSetup)
{
    std::uint8_t* r = transferBuffer_;
    r[0] = 0;
    r[4] = r[5] = r[6] = r[7] = r[8] = 0;
    PutBe24(r + 9, in.blockLength);
    r[150] = static_cast<std::uint8_t>(in.speedCode == 0 ? 0 : in.speedCode == 1 ? 1 : 3);
    r[75] = static_cast<std::uint8_t>((r[75] & ~0x02) | (in.testWrite ? 0x02 : 0));
    if (trackSetup) {
        r[98] = in.vendorBytes[5];
    } else if ((r[96] & 0xC0) != 0x80) {
        r[99] = in.vendorBytes[11];
        r[116] = in.vendorBytes[12];
        r[117] = 0;
    }
}

std::uint16_t Dev_Sony924::sendReply()
{
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kReplyBytes, 0};
    return executeCdb(6, cdb, kReplyBytes, kOut);
}

std::int32_t Dev_Sony924::setWriteParameters(const WriteParameters* in, std::uint32_t trackSetup)
{
    if (const std::uint16_t status = readReply())
        return status;
    applyToReply(*in, trackSetup);
    return sendReply();
}

std::int32_t Dev_Sony924::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(params.vendorBytes + 1));
}

std::int32_t Dev_Sony924::setUpTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track)
{
    WriteParameters params{};
    getWriteParameters(0, &params);
    params.vendorBytes[5] = track;
    setWriteParameters(&params, 1);
    getWriteParameters(0, &params);
    params.vendorBytes[6] = 0xC0;
    params.vendorBytes[7] = params.vendorBytes[9] = 0;
    params.vendorBytes[10] = track;
    if (kind == 4) {
        params.vendorBytes[12] = 0;
        params.blockLength = 2352;
    } else if (mode == 1) {
        params.vendorBytes[12] = 16;
        params.blockLength = 2048;
    } else if (mode == 2) {
        params.vendorBytes[12] = 17;
        params.blockLength = 2048;
    } else if (mode == 3) {
        params.vendorBytes[12] = 18;
        params.blockLength = 2324;
    }
    return setWriteParameters(&params, 0);
}

std::int32_t Dev_Sony924::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t,
                                     std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    if (const std::int32_t status = setUpTrack(kind, mode, track))
        return status;
    const std::uint8_t cdb[10] = {0xF5, 0, 0, 0, 0, track, 0};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_Sony924::writeBlocks(std::uint32_t, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize);
    if (count < 0 || bytes > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[10] = {0xE1, 0};
    PutBe24(cdb + 1, bytes);
    return executeCdbRetry(10, cdb, bytes, kOut);
}

std::int32_t Dev_Sony924::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t track, std::uint32_t, std::uint8_t,
                                     std::uint8_t)
{
    const std::uint8_t cdb[10] = {0xF0, 0, 0, 0, 0, track, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Sony924::fixation(std::uint8_t waitReady, std::uint8_t, std::uint8_t closeFlag, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0xF1, 0, waitReady, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(closeFlag ? 1 : 0), 0};
    // A refused fixation leaves the disc unclosed.
    if (const std::uint16_t status = executeCdb(10, cdb, 0, kNone))
        return status;
    if (waitReady == 1)
        waitUntilReady(20000);
    return lastStatus_;
}

std::uint16_t Dev_Sony924::sendVendorF6(std::uint8_t value)
{
    const std::uint8_t cdb[6] = {0xF6, 0, 0, 0, 0, value};
    return executeCdb(6, cdb, 0, kNone);
}

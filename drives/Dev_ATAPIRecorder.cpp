#include "drives/Dev_ATAPIRecorder.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/MsfAddress.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kCloseSessionMs = 190000;

void putBe32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}
std::uint32_t be32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

} // namespace

Dev_ATAPIRecorder::Dev_ATAPIRecorder(ScsiManager* manager) : Dev_ATAPIReader(manager) {}
Dev_ATAPIRecorder::~Dev_ATAPIRecorder() = default;

const std::uint32_t* Dev_ATAPIRecorder::getWriteSpeeds()
{
    const std::int32_t f = capabilitiesFactor(18);
    if (f < 0)
        return nullptr;
    return speedsUpTo(f);
}

std::uint32_t Dev_ATAPIRecorder::getDefaultSpeed()
{
    const std::int32_t f = capabilitiesFactor(18);
    if (f < 0)
        return 0;
    return static_cast<std::uint32_t>(SpeedFactorToCode(f));
}

bool Dev_ATAPIRecorder::setSpeed(std::uint32_t speed) { return ScsiCdDevice::setSpeed(speed); }

std::int32_t Dev_ATAPIRecorder::getFreeBlocks()
{
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, 32, 0};
    if (executeCdb(10, cdb, 32, kIn) != 0)
        return 0;
    const std::uint8_t status = transferBuffer_[2] & 3;
    if (status != 0 && status != 1)
        return 0;
    const std::int32_t leadOut = MsfToLba(Msf(transferBuffer_[21], transferBuffer_[22], transferBuffer_[23]));
    const std::int32_t n = getNextWritableAddress(0, 0, 0, 0);
    return n < 0 ? 0 : leadOut - n;
}

bool Dev_ATAPIRecorder::queryFlag46() { return true; }
bool Dev_ATAPIRecorder::queryFlag47() { return true; }

std::int32_t Dev_ATAPIRecorder::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    out->speedCode = 0;
    const std::uint8_t* page = findModePage10(0x2A);
    if (!page)
        return -1;
    out->blockLength = ataBlockLength_;
    const std::uint8_t c = page[2];
    const std::uint8_t n = c & 0x0F;
    out->mediumFlags[3] = n < 5;
    out->mediumFlags[1] = n < 9;
    out->mediumFlags[4] = 1;
    out->mediumFlags[2] = (c >> 1) & 1;
    out->trackMode = (n == 1 || n == 2 || n == 5 || n == 6) ? 1 : (n == 4 || n == 8) ? 2 : 0;
    out->pauseSeconds = 2;
    out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode((page[20] << 8 | page[21]) / 176));
    const std::uint8_t* write = findModePage10(0x05);
    if (!write)
        return -1;
    out->testWrite = (write[2] >> 4) & 1;
    out->underrunProtection = (write[2] >> 6) & 1;
    return 0;
}

std::uint8_t* Dev_ATAPIRecorder::buildWriteParametersList(const WriteParameters& params, const std::uint8_t* drivePage)
{
    std::uint8_t page[52];
    if (drivePage)
        std::memcpy(page, drivePage, sizeof page);
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, kListBytes);
    if (drivePage)
        std::memcpy(list + 8, page, sizeof page);
    std::uint8_t* p = list + 8;
    if (!drivePage) {
        // The page fills the 60-byte list: with a shorter length the drive would read the
        // last two bytes as a page of its own.
        p[0] = 0x05;
        p[1] = 0x32;
    }
    p[0] &= 0x3F;  // PS is reserved in MODE SELECT
    p[2] = static_cast<std::uint8_t>((params.underrunProtection > 0 ? 0x40 : 0) | (params.testWrite ? 0x11 : 0x01));
    p[14] = 0;
    p[15] = 150;
    return p;
}

std::int32_t Dev_ATAPIRecorder::sendWriteParametersList(std::uint8_t cdbByte1)
{
    const std::uint8_t cdb[10] = {0x55, cdbByte1, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    return executeCdb(10, cdb, kListBytes, kOut);
}

std::int32_t Dev_ATAPIRecorder::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    ataBlockLength_ = in->blockLength;
    if (!setSpeed(static_cast<std::uint32_t>(NormalizeSpeedFactor(in->speedCode))) || !findModePage10(0x05))
        return -1;
    buildWriteParametersList(*in, nullptr);
    return sendWriteParametersList();
}

std::int32_t Dev_ATAPIRecorder::writeTrack(std::uint8_t form, std::uint8_t mode, std::uint8_t track, std::uint8_t,
                                           std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                           std::uint8_t leaveOpen)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    const std::uint8_t* drivePage = findModePage10(0x05);
    if (!drivePage)
        return -1;
    std::uint8_t* p = buildWriteParametersList(params, drivePage);
    p[10] = p[11] = p[12] = p[13] = 0;
    std::uint8_t trackMode = p[3];  // any other mode keeps the drive's
    if (form == 4) {
        p[4] = 0;
        trackMode = 0;
        if (track == 1)
            p[8] = 0;
    } else if (mode == 1) {
        p[4] = 8;
        trackMode = 4;
        p[8] = 0;
    } else if (mode == 2) {
        p[4] = 10;
        trackMode = 4;
        p[8] = 0x20;
    } else if (mode == 3) {
        p[4] = 12;
        trackMode = 4;
        if (track == 1)
            p[8] = 0x20;
    }
    p[3] = leaveOpen ? static_cast<std::uint8_t>(trackMode | 0xC0) : static_cast<std::uint8_t>(trackMode & 0x3F);
    return sendWriteParametersList();
}

std::int32_t Dev_ATAPIRecorder::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    // The incomplete track by its number FFh, as the multimedia commands define it.
    const std::uint8_t cdb[10] = {0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    if (executeCdb(10, cdb, 28, kIn) != 0)
        return senseData_[12] == 0x64 ? 0 : -1;
    if (be32(transferBuffer_ + 16) == 0)
        return -1;
    return static_cast<std::int32_t>(be32(transferBuffer_ + 12));
}

std::int32_t Dev_ATAPIRecorder::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                                            std::int16_t blockSize)
{
    // In 64 bits: a wrapped product would send the whole count with next to no data.
    if (count < 0 || std::uint64_t(count) * static_cast<std::uint16_t>(blockSize) > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize);
    std::uint8_t cdb[12] = {0xAA, 0};
    putBe32(cdb + 2, lba);
    putBe32(cdb + 6, static_cast<std::uint32_t>(count));
    return executeCdbRetry(12, cdb, bytes, kOut);
}

std::int32_t Dev_ATAPIRecorder::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                           std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    executeCdb(10, cdb, 0, kNone);
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_ATAPIRecorder::fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track)
{
    DriveTrace("Dev_ATAPIRecorder :: Fixation(c,c,%d,%d)", static_cast<std::int8_t>(c), track);
    if (!waitUntilReady(5000))
        return lastStatus_;
    const std::int64_t sent = tavu::win32::currentTimeMicros();
    const std::uint8_t cdb[10] = {0x5B, 0, 2, 0, 0, track};
    const std::uint16_t status = executeCdb(10, cdb, 0, kNone);
    if (status != 0)
        return status;
    const std::int64_t elapsedMs = (tavu::win32::currentTimeMicros() - sent) / 1000;
    if (elapsedMs < kCloseSessionMs)
        tavu::win32::sleep(static_cast<std::uint32_t>(kCloseSessionMs - elapsedMs));
    waitUntilReady(20000);
    return lastStatus_;
}

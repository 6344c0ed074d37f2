#include "drives/Dev_TEAC.h"

#include "drives/BigEndian.h"

namespace {
constexpr int kOut = 1;
constexpr std::uint8_t kAllPagesBytes = 107;
constexpr std::uint8_t kListBytes = 19;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};
} // namespace

Dev_TEAC::Dev_TEAC(ScsiManager* manager) : Dev_JVC2010(manager) { traceWrites_ = false; }

const std::uint32_t* Dev_TEAC::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint16_t Dev_TEAC::loadTray() { return ScsiCdDevice::loadTray(); }

std::int32_t Dev_TEAC::readTeacPages(std::uint32_t pageControl, WriteParameters* out)
{
    const std::int32_t status = readAllPages(static_cast<std::uint8_t>(pageControl & 0xC0), kAllPagesBytes, out);
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    out->speedCode = speedFromReply(r[105]);
    out->testWrite = r[93] & 1;
    out->mediumFlags[0] = 0;
    return 0;
}

std::int32_t Dev_TEAC::getWriteParameters(std::uint32_t pageControl, WriteParameters* out)
{
    return readTeacPages(pageControl, out);
}

std::int32_t Dev_TEAC::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    std::uint8_t* r = transferBuffer_;
    r[0] = r[1] = 0;
    PutBe24(r + 9, in->blockLength);
    if (in->blockLength != 2336)
        if (const std::uint8_t d = densityFor(in->blockLength, in->trackMode, false))
            r[4] = d;
    r[12] = 0x21;
    r[13] = 1;
    r[14] = in->testWrite ? 3 : 0;
    r[15] = 0x31;
    r[16] = 2;
    r[17] = static_cast<std::uint8_t>(in->speedCode == 0 ? 0 : in->speedCode == 1 ? 1 : 2);
    r[18] = 0;
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kListBytes, 0};
    return executeCdb(6, cdb, kListBytes, kOut);
}

std::int32_t Dev_TEAC::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t, std::uint8_t)
{
    if (const std::uint16_t status = vendor12(0xE1, 0, 0))
        return status;
    vendor12(0xE4, 0, 0x80);
    WriteParameters params{};
    if (const std::int32_t status = getWriteParameters(0, &params))
        return status;
    keptAddress_ = afterTrack_;
    return 0;
}

bool Dev_TEAC::sendVendorED()
{
    transferBuffer_[0] = 0x12;
    transferBuffer_[1] = 0x34;
    transferBuffer_[2] = 0x56;
    const std::uint8_t cdb[12] = {0xED, 0};
    return executeCdb(12, cdb, 3, kOut) == 0;
}

#include "drives/Dev_JVC2020.h"

#include "drives/BigEndian.h"

namespace {
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint8_t kListBytes = 28;
const std::uint32_t kSpeeds[] = {1, 2, 0};
} // namespace

const std::uint32_t* Dev_JVC2020::getWriteSpeeds() { return kSpeeds; }
std::uint32_t Dev_JVC2020::getDefaultSpeed() { return 6; }
std::int16_t Dev_JVC2020::speedFromReply(std::uint8_t v) { return v == 0 ? 0 : v == 1 ? 1 : 6; }

std::uint16_t Dev_JVC2020::loadTray()
{
    const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, 3, 0};
    executeCdb(6, cdb, 0, kNone);
    return 0;
}

std::int32_t Dev_JVC2020::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    std::uint8_t* r = transferBuffer_;
    const std::uint8_t reportedSpeed = r[94];
    r[0] = r[1] = 0;
    PutBe24(r + 9, in->blockLength);
    if (const std::uint8_t d = densityFor(in->blockLength, in->trackMode, false))
        r[4] = d;
    r[12] = 0x21;
    r[13] = 1;
    r[14] = static_cast<std::uint8_t>((r[14] & ~3) | (in->testWrite ? 3 : 0));
    r[15] = 0x22;
    r[16] = 7;
    r[19] = in->mediumFlags[0] > 0 ? 2 : 0;
    r[20] = r[21] = r[22] = r[23] = 0;
    r[24] = 0x31;
    r[25] = 2;
    const std::int16_t code = in->speedCode;
    r[26] = static_cast<std::uint8_t>(code == 0 ? 0 : code == 1 ? 1 : code == 2 ? (reportedSpeed == 2 ? 1 : 2) : 2);
    r[27] = 0;
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kListBytes, 0};
    return executeCdb(6, cdb, kListBytes, kOut);
}

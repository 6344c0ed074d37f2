#include "drives/Dev_Sony926.h"

#include "drives/BigEndian.h"

namespace {
const std::uint32_t kSpeeds[] = {1, 2, 4, 6, 0};
}

const std::uint32_t* Dev_Sony926::getWriteSpeeds() { return kSpeeds; }

void Dev_Sony926::applyToReply(const WriteParameters& in, std::uint32_t trackSetup)
{
    std::uint8_t* r = transferBuffer_;
    r[0] = 0;
    r[3] = 8;
    r[4] = r[5] = r[6] = r[7] = r[8] = 0;
    PutBe24(r + 9, in.blockLength);
    const std::int16_t code = in.speedCode;
    r[150] = static_cast<std::uint8_t>(code == 0 ? 0 : code == 1 ? 1 : code == 6 ? 0xFF : 3);
    r[75] = static_cast<std::uint8_t>((r[75] & ~0x02) | (in.testWrite ? 0x02 : 0));
    if (trackSetup) {
        r[98] = in.vendorBytes[5];
    } else if (static_cast<std::int8_t>(in.vendorBytes[5]) >= r[85]) {
        r[116] = in.vendorBytes[12];
        r[117] = 0;
    }
}

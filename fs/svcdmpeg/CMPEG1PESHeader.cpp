/*
 * Walks the header once, moving pos past each optional field while headerLength counts the same
 * bytes.
 */
#include "fs/svcdmpeg/CMPEG1PESHeader.h"

namespace svcdmpeg {

CMPEG1PESHeader::CMPEG1PESHeader(const CBitReader& r)
{
    if (r.GetBits(24, 8) == 0xBF)
        return;
    const std::int32_t limit = std::int32_t(r.GetBits(32, 16)) * 8;
    std::int32_t pos = 48;
    if (limit >= 49) {
        while (pos < limit && r.GetBits(pos, 8) == 0xFF) {
            ++headerLength;
            pos += 8;
        }
    }
    if (r.GetBits(pos, 2) == 1) {
        headerLength += 2;
        stdScalePosition = pos + 2;
        pos += 16;
    }
    const std::uint32_t marker = r.GetBits(pos, 4);
    if (marker == 2) {
        headerLength += 5;
    } else if (marker == 3) {
        headerLength += 5;
        // The first stamp takes 40 bits and the DTS opens with a 4-bit tag, hence 44. Three
        // stuffing bytes, the STD field and both stamps give 6 + 3 + 2 + 10 = 21.
        if (r.GetBits(pos + 40, 4) == 1) {
            headerLength += 5;
            dtsPosition = pos + 44;
        }
    } else {
        headerLength += 1; // the 0x0F of a packet without time stamps
    }
}

} // namespace svcdmpeg

/*
 * Adds up the sizes of the sector fields that a READ CD request selects, first by sector type and
 * then for the C2 error data, which is counted alike for every type.
 */
#include "driver/ReadRequest.h"

namespace {

using namespace sector_type;
using namespace read_cd;

std::int32_t when(std::uint32_t flags, std::uint32_t bit, std::int32_t bytes) { return (flags & bit) ? bytes : 0; }

// The bytes of the selected fields before the C2 error bits.
std::int32_t baseCount(std::int32_t type, std::uint32_t f)
{
    switch (type) {
    case kAudio:
    case kRaw:
        // Whole sectors: the selection bits do not change this count.
        return 2352;
    case kRawQ:
        return when(f, kUserData, 2368);
    case kRawPw:
    case kRawRw:
        return when(f, kUserData, 2448);
    case kMode2:
    case kMode2WithEdc:
    case kMode2Subheader:
        return when(f, kUserData, 2336) + when(f, kHeader, 4) + when(f, kSync, 12);
    // All bits together give a whole sector: 2048 + 280 + 4 + 8 + 12 = 2352.
    case kMode2Form1:
        return when(f, kUserData, 2048) + when(f, kEdcEcc, 280) + when(f, kHeader, 4) + when(f, kSubheader, 8) +
               when(f, kSync, 12);
    case kMode2Form1WithSubheader:
        return when(f, kUserData, 2056) + when(f, kEdcEcc, 280) + when(f, kHeader, 4) + when(f, kSync, 12);
    case kMode2Form2:
        return when(f, kUserData, 2328) + when(f, kHeader, 4) + when(f, kSubheader, 8) + when(f, kSync, 12);
    default:
        // Mode 1 and the types without a layout of their own: the sub-header bit adds nothing.
        return when(f, kUserData, 2048) + when(f, kHeader, 4) + when(f, kEdcEcc, 288) + when(f, kSync, 12);
    }
}

} // namespace

std::int32_t ReadCdBytesPerBlock(const ReadRequest* request)
{
    if (!request)
        return 0;
    // Only the low eight bits select fields. Audio with C2 errors gives 2352 + 294 = 2646.
    const std::uint32_t f = request->readCdFlags & 0xFF;
    return baseCount(request->sectorType, f) + when(f, kC2Errors, 294) + when(f, kC2AndBlockErrors, 296);
}

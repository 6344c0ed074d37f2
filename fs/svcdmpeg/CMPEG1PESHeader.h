#pragma once
// ISO 11172-1 2.4.3.3 packet header: stuffing, the optional STD buffer field and the time
// stamps. Positions are bits from the packet's start code.
#include "fs/svcdmpeg/CBitReader.h"

namespace svcdmpeg {

class CMPEG1PESHeader {
public:
    explicit CMPEG1PESHeader(const CBitReader& reader);

    std::int32_t headerLength = 6;      // bytes from the start code to the payload
    std::int32_t stdScalePosition = -1; // bit of the STD buffer scale, -1 without the field
    std::int32_t dtsPosition = -1;      // bit of the DTS, -1 without one
};

} // namespace svcdmpeg

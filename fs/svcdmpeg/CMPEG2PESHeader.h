#pragma once
// ISO 13818-1 2.4.3.6 PES packet header: its length is 9 + PES_header_data_length.
#include "fs/svcdmpeg/CBitReader.h"

namespace svcdmpeg {

class CMPEG2PESHeader {
public:
    explicit CMPEG2PESHeader(const CBitReader& reader)
    {
        if (reader.GetBits(24, 8) != 0xBF)
            headerLength = 9 + std::int32_t(reader.GetBits(64, 8));
    }

    std::int32_t headerLength = 6;
};

} // namespace svcdmpeg

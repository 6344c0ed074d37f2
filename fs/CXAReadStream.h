#pragma once
// A plain source (file data, records, descriptors, zeros) as CD-ROM XA sectors.
#include "fs/CXABaseReadStream.h"

namespace orbx {

class CXAReadStream final : public CXABaseReadStream {
public:
    // Rewinds the source; the stream starts failed when that fails.
    CXAReadStream(IReadStream* source, std::uint32_t xaFlags, std::uint8_t fileNumber)
        : CXABaseReadStream(source, xaFlags, fileNumber)
    {
    }

private:
    ~CXAReadStream() override = default;
};

} // namespace orbx

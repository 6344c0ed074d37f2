#pragma once
// Makers of the CD-ROM XA sector streams for other folders: 2336-byte mode-2 sectors of a
// plain source, or of an MPEG program stream one pack per sector. Flag words as in
// fs/CXABaseReadStream.h (xaflags). Each returns the stream with one reference; the stream
// holds a reference to the source.
#include <cstdint>

namespace orbx {

class IReadStream;

IReadStream* CreateXAReadStream(IReadStream* source, std::uint32_t xaFlags, std::uint8_t fileNumber);
// userDataSize: the packs times 2324 bytes.
IReadStream* CreateXAMPEGReadStream(IReadStream* source, std::uint64_t userDataSize, std::uint32_t xaFlags,
                                    std::uint8_t fileNumber);

} // namespace orbx

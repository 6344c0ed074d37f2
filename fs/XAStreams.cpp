/*
 * Passes the arguments unchanged to the constructors of the two XA stream classes and returns
 * plain IReadStream pointers, so callers do not need the class headers.
 */
#include "fs/XAStreams.h"

#include "fs/CXAMPEGReadStream.h"
#include "fs/CXAReadStream.h"

namespace orbx {

IReadStream* CreateXAReadStream(IReadStream* source, std::uint32_t xaFlags, std::uint8_t fileNumber)
{
    return new CXAReadStream(source, xaFlags, fileNumber);
}

IReadStream* CreateXAMPEGReadStream(IReadStream* source, std::uint64_t userDataSize, std::uint32_t xaFlags,
                                    std::uint8_t fileNumber)
{
    return new CXAMPEGReadStream(source, userDataSize, xaFlags, fileNumber);
}

} // namespace orbx

// The exported transfer buffer.
#include "core/CBuffer.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"

#include <new>

using namespace orbx;

extern "C" {

IBuffer* ORBX_CreateBuffer(IStatusDevice* sd, std::int32_t blockCount, std::int32_t blockSize,
                           std::int32_t maxReadBlocks, std::int32_t maxFillBlocks, std::int32_t fillerPriority)
{
    auto* buffer = new (std::nothrow) CBuffer(sd, blockCount, blockSize, maxReadBlocks, maxFillBlocks, fillerPriority);
    if (buffer && !buffer->HasMemory()) {
        std::int64_t bytes = static_cast<std::int64_t>(blockCount) * blockSize;
        reportMessage(sd, 1, 1, MessageId::MemoryAllocationFailed,
                      {{"BYTES", PropertyType::Int, static_cast<std::uint32_t>(bytes)}});
    }
    return buffer;
}

} // extern "C"

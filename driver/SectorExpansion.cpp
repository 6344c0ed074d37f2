#include "driver/SectorExpansion.h"

#include <cstring>

#include "driver/MediaDriver.h"

namespace {

constexpr std::uint32_t kUserDataBytes = 2048;
constexpr std::int32_t kUserDataLayout = 4;

std::uint8_t* transferBuffer(DriverContext* context)
{
    if (context->driver && context->driver->getTransferBuffer)
        return context->driver->getTransferBuffer(context);
    return context->recorder ? context->recorder->getTransferBuffer() : nullptr;
}

} // namespace

std::uint32_t ExpandedSectorSize(const DriverContext* context, std::uint32_t blockSize)
{
    if (context && blockSize == kUserDataBytes && context->sectorLayout == kUserDataLayout &&
        context->writeDataMode == 0)
        return kExpandedSectorBytes;
    return blockSize;
}

std::uint32_t ExpandSectorsTo2352(DriverContext* context, std::uint32_t count, std::uint32_t blockSize)
{
    if (blockSize != kUserDataBytes || ExpandedSectorSize(context, blockSize) != kExpandedSectorBytes)
        return blockSize;
    std::uint8_t* buffer = transferBuffer(context);
    if (!buffer)
        return kExpandedSectorBytes;
    // Each block lands at or after where it was, so walking down never overwrites a block
    // that is still to be moved; the block moves before its own padding is cleared.
    for (std::uint32_t i = count; i-- > 0;) {
        std::uint8_t* sector = buffer + std::size_t(i) * kExpandedSectorBytes;
        std::memmove(sector + kExpandedDataOffset, buffer + std::size_t(i) * kUserDataBytes, kUserDataBytes);
        std::memset(sector, 0, kExpandedDataOffset);
        std::memset(sector + kExpandedDataOffset + kUserDataBytes, 0,
                    kExpandedSectorBytes - kExpandedDataOffset - kUserDataBytes);
    }
    return kExpandedSectorBytes;
}

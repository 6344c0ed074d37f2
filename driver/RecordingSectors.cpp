#include "driver/RecordingSectors.h"

#include <cstring>

#include "device/ScsiBaseDevice.h"

namespace {

constexpr std::uint32_t kUserBytes = 2048;

} // namespace

std::int32_t ClampSectorType(std::int32_t type) { return type >= 0 && type <= 3 ? type : 5; }

bool WriteZeroBlocks(MediaObject* object, std::int64_t startLba, std::int64_t endLba)
{
    if (!object || !object->table || !object->context || !object->context->recorder)
        return false;
    const MediaOpTable& table = *object->table;
    if (!table.getBlockingFactor || !table.write)
        return false;
    const std::uint32_t factor = table.getBlockingFactor(object);
    if (factor == 0 || factor > ScsiBaseDevice::kTransferBufferBytes / kUserBytes)
        return false;
    std::uint8_t* buffer = object->context->recorder->getTransferBuffer();
    for (std::int64_t lba = startLba; lba < endLba; lba += factor) {
        // "Write" may encode or widen the blocks in place: every write starts from zeros.
        std::memset(buffer, 0, static_cast<std::size_t>(factor) * kUserBytes);
        if (!table.write(object, static_cast<std::uint32_t>(lba), factor, kUserBytes, false))
            return false;
    }
    return true;
}

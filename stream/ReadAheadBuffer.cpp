#include "stream/ReadAheadBuffer.h"

#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <climits>

namespace orbx::readahead {

Ref<CBuffer> makeBuffer(IStatusDevice* sd, std::uint32_t bufferBytes)
{
    std::int32_t blocks = static_cast<std::int32_t>(std::min<std::uint32_t>(bufferBytes, INT_MAX));
    auto buffer = Ref<CBuffer>::adopt(new CBuffer(sd, blocks, 1, blocks, kFillStepBytes, -1));
    if (!buffer->HasMemory()) {
        Ref<IStatusDevice> device = holdStatusDevice(sd);
        reportMessage(device.get(), 1, 1, MessageId::MemoryAllocationFailed,
                      {{"BYTES", PropertyType::Int, bufferBytes}});
    }
    return buffer;
}

TakeOut takeOut(CBuffer* buffer, void* destination, std::uint32_t wanted, std::uint32_t* taken)
{
    buffer->SetMaxReadBlocks(static_cast<std::int32_t>(std::min<std::uint32_t>(wanted, INT_MAX)));
    std::int32_t blocks = 0;
    bool ok = buffer->Read(destination, &blocks);
    *taken = 0;
    if (buffer->HasFailed() || !ok)
        return TakeOut::Failed;
    *taken = static_cast<std::uint32_t>(blocks);
    return TakeOut::Taken;
}

} // namespace orbx::readahead

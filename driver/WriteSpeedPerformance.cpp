#include "driver/WriteSpeedPerformance.h"

#include "device/MmcDiscInfo.h"
#include "device/MmcSpeeds.h"
#include "tavu/ByteReader.h"

bool QueryWriteSpeedPerformance(MediaObject* object, std::uint8_t** data, int* count)
{
    *data = nullptr;
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    std::uint32_t address = 0;
    std::uint8_t* info = nullptr;
    if (MMCReadDiscInformation(context, &info, false, true)) {
        tavu::ByteReader bytes(info, 34);
        const int lastTrack = bytes.u8At(6);
        FreeReply(info);
        if (!object->table || !object->table->getFirstWriteAddress ||
            !object->table->getFirstWriteAddress(object, 0, 0, lastTrack, &address))
            address = 0;
    }
    const int wanted = *count;
    constexpr int kWriteSpeedType = 3;
    if (MMCGetPerformance(context, 0, kWriteSpeedType, 0, kPerformanceDescriptorBytes, count, data))
        return true;
    *count = wanted;
    return address != 0 &&
           MMCGetPerformance(context, 0, kWriteSpeedType, address, kPerformanceDescriptorBytes, count, data);
}

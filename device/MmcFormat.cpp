#include "device/MmcFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "device/DriverCommand.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint32_t kParameterListBytes = 12;
constexpr int kFormatTimeoutSeconds = 1800;
constexpr std::uint8_t kReadFormatCapacitiesOpcode = 0x23;
constexpr std::uint32_t kCapacityHeaderBytes = 4;
constexpr std::uint32_t kCapacityDescriptorBytes = 8;
constexpr int kDataIn = 0;
constexpr int kDataOut = 1;

bool reportedScsiError(DriverContext* context)
{
    PostPlainMessage(context, FormatScsiError(context));
    return false;
}

bool readFormatCapacities(DriverContext* context, std::uint32_t length)
{
    const std::uint8_t cdb[10] = {kReadFormatCapacitiesOpcode, 0, 0, 0, 0, 0, 0,
                                  static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0};
    return ExecuteDriverCommand(context, 10, cdb, length, kDataIn, 0, true) || reportedScsiError(context);
}

} // namespace

bool MMCFormatUnit(DriverContext* context, const std::uint8_t descriptor[8], int formatCode, bool immediate)
{
    if (!context || !context->recorder || !descriptor)
        return false;
    const std::uint8_t cdb[6] = {0x04, static_cast<std::uint8_t>((formatCode & 0x0F) | 0x10)};
    std::uint8_t* list = context->recorder->getTransferBuffer();
    const std::uint8_t header[4] = {0, static_cast<std::uint8_t>(immediate ? 0x82 : 0x80), 0x00, 0x08};
    std::memcpy(list, header, sizeof header);
    std::memcpy(list + 4, descriptor, 8);
    if (!ExecuteDriverCommand(context, 6, cdb, kParameterListBytes, kDataOut, immediate ? -1 : kFormatTimeoutSeconds,
                              true))
        return reportedScsiError(context);
    return true;
}

bool MMCFormatUnitCode1(DriverContext* context, const std::uint8_t descriptor[8], bool immediate)
{
    return MMCFormatUnit(context, descriptor, 1, immediate);
}

bool MMCReadFormatCapacities(DriverContext* context, std::vector<std::uint8_t>* out)
{
    if (!context || !context->recorder || !out)
        return false;
    if (!readFormatCapacities(context, kCapacityHeaderBytes))
        return false;
    tavu::ByteReader header(context->recorder->getTransferBuffer(), kCapacityHeaderBytes);
    const std::uint32_t listLength = header.u8At(3);
    // Every drive lists at least its current capacity; a shorter list has nothing to walk.
    if (listLength < kCapacityDescriptorBytes) {
        char text[96];
        std::snprintf(text, sizeof text, "READ FORMAT CAPACITIES: capacity list length %u holds no descriptor\n",
                      listLength);
        if (context->owner)
            PostPlainMessage(context, context->owner->CreateString(text, -1));
        return false;
    }
    const std::uint32_t length = listLength + kCapacityHeaderBytes;
    if (!readFormatCapacities(context, length))
        return false;
    const std::uint8_t* reply = context->recorder->getTransferBuffer();
    out->assign(reply, reply + length);
    return true;
}

FormatCapacityList::FormatCapacityList(const std::vector<std::uint8_t>& reply) : data_(reply.data()), count_(0)
{
    if (reply.size() < kCapacityHeaderBytes)
        return;
    // The reply's own list length may differ from the header read first: take the smaller.
    const std::size_t listed = reply[3];
    count_ = std::min(listed, reply.size() - kCapacityHeaderBytes) / kCapacityDescriptorBytes;
}

std::uint32_t FormatCapacityList::blocks(std::size_t i) const
{
    return tavu::ByteReader(descriptor(i), kCapacityDescriptorBytes).u32BEAt(0);
}

std::uint32_t FormatCapacityList::parameter(std::size_t i) const
{
    return tavu::ByteReader(descriptor(i), kCapacityDescriptorBytes).u24BEAt(5);
}

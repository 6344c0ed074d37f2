// Where layer 0 of a dual-layer disc written at once ends: the shifted middle area start of
// DVD-R DL (disc structure 21h) and the layer boundary of DVD+R DL (20h). Both are fixed on
// the disc once the drive reports Init Status, so nothing is sent after that.
#include "driver/DvdRecordingOps.h"

#include <algorithm>

#include "device/MmcDiscInfo.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kLayerBoundaryFormat = 0x20, kMiddleAreaFormat = 0x21;
constexpr int kStructureBytes = 12;
constexpr std::uint32_t kMinimumLayerZero = 0x80000;  // blocks a compatible layer 0 holds at least
constexpr std::uint32_t kEccBlock = 16;
constexpr int kInvisibleTrack = 0xFF;

std::uint32_t wholeEccBlocks(std::uint64_t blocks)
{
    return static_cast<std::uint32_t>((blocks + kEccBlock - 1) / kEccBlock * kEccBlock);
}

struct Reply {
    std::uint8_t* data = nullptr;
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply() { FreeReply(data); }
};

// Bytes 0-11 of the structure: its Init Status (byte 4 bit 7) and the value in bytes 8-11.
bool readLayerStructure(DriverContext* context, int format, std::uint8_t out[kStructureBytes])
{
    Reply reply;
    if (!MMCReadDVDStructure(context, format, 0, 0, 0, &reply.data, kStructureBytes, 0))
        return false;
    tavu::ByteReader(reply.data, kStructureBytes).bytesAt(0, out, kStructureBytes);
    return true;
}

bool initStatus(const std::uint8_t structure[kStructureBytes]) { return (structure[4] & 0x80) != 0; }

std::uint32_t valueOf(const std::uint8_t structure[kStructureBytes])
{
    return tavu::ByteReader(structure, kStructureBytes).u32BEAt(8);
}

void putValue(std::uint8_t structure[kStructureBytes], std::uint32_t value)
{
    structure[0] = 0x00;
    structure[1] = 0x0A;  // the length of what follows
    structure[8] = static_cast<std::uint8_t>(value >> 24);
    structure[9] = static_cast<std::uint8_t>(value >> 16);
    structure[10] = static_cast<std::uint8_t>(value >> 8);
    structure[11] = static_cast<std::uint8_t>(value);
}

} // namespace

std::uint32_t DvdMinusRDlLayerBreak(std::uint64_t sessionBlocks, std::uint64_t layerBreak, std::uint32_t freeBlocks,
                                    std::uint32_t currentStart, bool minimum)
{
    const std::int64_t current = currentStart, free = freeBlocks, session = static_cast<std::int64_t>(sessionBlocks);
    std::int64_t wanted;
    if (current <= free - current) {
        wanted = layerBreak ? static_cast<std::uint32_t>(layerBreak) : session / 2;
    } else {
        // Layer 0 already holds more than layer 1 can take back: the excess stays on layer 0
        // and the rest of the session is split in two.
        const std::int64_t excess = 2 * current - free;
        wanted = excess + (session - excess) / 2;
    }
    std::uint32_t result = wholeEccBlocks(static_cast<std::uint64_t>(std::max<std::int64_t>(wanted, 0)));
    if (minimum && result < kMinimumLayerZero)
        result = kMinimumLayerZero;
    return result;
}

bool SetDvdMinusRDlLayerBreak(MediaObject* object, std::uint64_t sessionBlocks, std::uint64_t layerBreak, bool minimum)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context)
        return false;
    const std::uint32_t freeBlocks = static_cast<std::uint32_t>(GetFreeCapacity(object));
    std::uint8_t middle[kStructureBytes];
    if (!readLayerStructure(context, kMiddleAreaFormat, middle))
        return false;
    const std::uint32_t target = DvdMinusRDlLayerBreak(sessionBlocks, layerBreak, freeBlocks, valueOf(middle), minimum);
    // Asked again right before the send: the start is set at most once.
    if (!readLayerStructure(context, kMiddleAreaFormat, middle) || initStatus(middle))
        return false;
    std::uint8_t send[kStructureBytes] = {};
    putValue(send, target);
    return MMCSendDiscStructure(context, kMiddleAreaFormat, send);
}

std::uint32_t DvdPlusLayerTarget(DriverContext* context, std::uint64_t sessionBlocks, std::uint64_t layerBreak,
                                 bool forceMinimum)
{
    const std::uint32_t half = layerBreak ? static_cast<std::uint32_t>(layerBreak)
                                          : static_cast<std::uint32_t>(sessionBlocks / 2);
    const std::uint32_t target = wholeEccBlocks(half);
    std::uint32_t minimum = kMinimumLayerZero;
    std::uint8_t track[40];
    if (context && MMCReadTrackInformationEx(context, kInvisibleTrack, 1, track)) {
        tavu::ByteReader r(track, sizeof track);
        const std::uint32_t compatibility = r.u32BEAt(36);
        if (!(r.u8At(6) & 0x80) && compatibility)
            minimum = compatibility;
    }
    return forceMinimum ? std::max(target, minimum) : target;
}

bool SetDvdPlusLayerBoundary(DriverContext* context, std::uint32_t lba)
{
    std::uint8_t boundary[kStructureBytes];
    if (!context || !readLayerStructure(context, kLayerBoundaryFormat, boundary) || initStatus(boundary))
        return false;
    putValue(boundary, lba);
    return MMCSendDiscStructure(context, kLayerBoundaryFormat, boundary);
}

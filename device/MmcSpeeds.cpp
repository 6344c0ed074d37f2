#include "device/MmcSpeeds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "orbx/OrbxExports.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "device/MmcModePages.h"
#include "device/ScsiBaseDevice.h"
#include "device/SpeedFactor.h"
#include "driver/TrackState.h"
#include "orbx/WriteOptions.h"
#include "driver/WriteSpeedPerformance.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 8;
constexpr int kNominalDescriptors = 60;
constexpr std::uint32_t kMillisecondsPerSize = 1000;  // read and write sizes are then kB/s
constexpr int kFastest = 0xFFFF;
constexpr double kHighestFactor = 60.0;

std::uint8_t* transfer(DriverContext* context) { return context->recorder->getTransferBuffer(); }

void putBE16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}

void putBE32(std::uint8_t* at, std::uint32_t value)
{
    putBE16(at, value >> 16);
    putBE16(at + 2, value);
}

void reportFailure(DriverContext* context) { PostPlainMessage(context, FormatScsiError(context)); }

// MMC-6 6.39 SET STREAMING, performance descriptor
void fillStreaming(std::uint8_t* d, std::uint8_t flags, std::uint32_t start, std::uint32_t end,
                   std::uint32_t readSize, std::uint32_t writeSize)
{
    std::memset(d, 0, kStreamingDescriptorBytes);
    d[0] = flags;
    putBE32(d + 4, start);
    putBE32(d + 8, end);
    putBE32(d + 12, readSize);
    putBE32(d + 16, kMillisecondsPerSize);
    putBE32(d + 20, writeSize);
    putBE32(d + 24, kMillisecondsPerSize);
}

constexpr std::uint8_t kRdd = 0x04;

int firstReadDescriptorSize(int dataType, int type)
{
    switch (type) {
    case 0: return (dataType & 0x03) == 0 ? 16 : 0;
    case 1: return 8;
    case 3: return 16;
    default: return 0;
    }
}

} // namespace

bool MMCGetPerformance(DriverContext* context, int dataType, int type, std::uint32_t startLba, int descriptorSize,
                       int* count, std::uint8_t** data)
{
    *data = nullptr;
    if (!context || !context->recorder || descriptorSize <= 0 || *count < 0 || *count > 0xFFFF)
        return false;
    std::uint8_t cdb[12] = {0xAC, static_cast<std::uint8_t>(dataType & 0x1F)};
    putBE32(cdb + 2, startLba);
    putBE16(cdb + 8, static_cast<std::uint32_t>(*count));
    cdb[10] = static_cast<std::uint8_t>(type);
    const std::uint32_t first = static_cast<std::uint32_t>(*count) * firstReadDescriptorSize(dataType, type) + kHeaderBytes;
    if (first > ScsiBaseDevice::kTransferBufferBytes)
        return false;
    if (!ExecuteDriverCommand(context, 12, cdb, first, 0, 0, true)) {
        reportFailure(context);
        return false;
    }
    tavu::ByteReader header(transfer(context), kHeaderBytes);
    const std::uint32_t dataLength = header.u32BEAt(0);
    const std::uint32_t n = dataLength >= 4 ? (dataLength - 4) / static_cast<std::uint32_t>(descriptorSize) : 0;
    if (dataLength < 4 || n > static_cast<std::uint32_t>(kMaxPerformanceDescriptors)) {
        reportFailure(context);
        return false;
    }
    const std::uint32_t total = dataLength + 4;
    if (total > ScsiBaseDevice::kTransferBufferBytes)
        return false;
    putBE16(cdb + 8, n);
    if (!ExecuteDriverCommand(context, 12, cdb, total, 0, 0, true)) {
        reportFailure(context);
        return false;
    }
    *data = new std::uint8_t[total];
    std::memcpy(*data, transfer(context), total);
    *count = static_cast<int>(n);
    return true;
}

std::uint32_t MMCGetMaxPerformance(DriverContext* context, bool write)
{
    if (!context || !context->recorder)
        return 0;
    // Nominal performance, 10 % tolerance, no exceptions; bit 2 asks for writing.
    std::uint8_t cdb[12] = {0xAC, static_cast<std::uint8_t>(write ? 0x14 : 0x10)};
    putBE16(cdb + 8, kNominalDescriptors);
    constexpr std::uint32_t kFirstRead = kNominalDescriptors * kPerformanceDescriptorBytes + kHeaderBytes;
    if (!ExecuteDriverCommand(context, 12, cdb, kFirstRead, 0, 0, true)) {
        reportFailure(context);
        return 0;
    }
    tavu::ByteReader header(transfer(context), kHeaderBytes);
    const std::uint32_t total = header.u32BEAt(0) + 4;
    const std::uint32_t n = total >= kHeaderBytes ? (total - kHeaderBytes) / kPerformanceDescriptorBytes : 0;
    if (total < 4 || n > static_cast<std::uint32_t>(kMaxPerformanceDescriptors)) {
        reportFailure(context);
        return 0;
    }
    putBE16(cdb + 8, n);
    if (!ExecuteDriverCommand(context, 12, cdb, total, 0, 0, true)) {
        reportFailure(context);
        return 0;
    }
    tavu::ByteReader bytes(transfer(context), total);
    std::uint32_t best = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t at = kHeaderBytes + i * kPerformanceDescriptorBytes;
        best = std::max({best, bytes.u32BEAt(at + 4), bytes.u32BEAt(at + 12)});
    }
    return best;
}

std::uint32_t MMCGetMaxReadPerformance(DriverContext* context) { return MMCGetMaxPerformance(context, false); }

std::uint32_t MMCGetMaxWritePerformance(DriverContext* context) { return MMCGetMaxPerformance(context, true); }

double GetMaxSpeedFactor(DriverContext* context, int targetDiscType)
{
    int inDrive = GetCurrentDiscType(context);
    if (inDrive < 0)
        inDrive = 0;
    const std::uint32_t kbps = MMCGetMaxPerformance(context, ORBX_IsDiscTypeWriteable(inDrive));
    const double factor = kbps / orbx::KBpsPerSpeedFactor(inDrive);
    return orbx::ConvertSpeedFactor(inDrive, factor, targetDiscType);
}

bool PickWritePerformance(MediaObject* object, std::uint32_t wantedKBps, std::uint32_t endLba,
                          std::uint8_t descriptor[kStreamingDescriptorBytes])
{
    std::uint8_t* reply = nullptr;
    int count = kNominalDescriptors;
    if (!QueryWriteSpeedPerformance(object, &reply, &count))
        return false;
    const std::uint32_t length = kHeaderBytes + static_cast<std::uint32_t>(count) * kPerformanceDescriptorBytes;
    tavu::ByteReader bytes(reply, length);
    const double rate = orbx::KBpsPerSpeedFactor(GetMediaDiscTypeIndex(object));
    int chosen = -1;
    std::int64_t best = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t at = kHeaderBytes + static_cast<std::uint32_t>(i) * kPerformanceDescriptorBytes;
        const std::uint32_t speed = bytes.u32BEAt(at + 12);
        std::int64_t distance = std::llabs(static_cast<std::int64_t>(speed) - wantedKBps);
        if (wantedKBps == 0)
            distance = (bytes.u8At(at) & kRdd) ? i + 1 : 0;
        if (speed < rate || speed > kHighestFactor * rate)
            continue;
        if (chosen < 0 || distance < best) {
            chosen = i;
            best = distance;
        }
    }
    if (chosen >= 0) {
        const std::uint32_t at = kHeaderBytes + static_cast<std::uint32_t>(chosen) * kPerformanceDescriptorBytes;
        const std::uint32_t end = bytes.u32BEAt(at + 4);
        // WRC (bits 4-3), RDD and Exact sit where SET STREAMING has them.
        fillStreaming(descriptor, bytes.u8At(at) & 0x1E, 0, end ? end : endLba, bytes.u32BEAt(at + 8),
                      bytes.u32BEAt(at + 12));
    }
    FreeReply(reply);
    return chosen >= 0;
}

bool MMCSetCDSpeed(DriverContext* context, int readKBps, int writeKBps)
{
    std::uint8_t cdb[12] = {0xBB};
    putBE16(cdb + 2, static_cast<std::uint32_t>(readKBps));
    putBE16(cdb + 4, static_cast<std::uint32_t>(writeKBps));
    if (ExecuteDriverCommand(context, 12, cdb, 0, 2, 0, true))
        return true;
    reportFailure(context);
    return false;
}

bool MMCSetStreaming(DriverContext* context, const std::uint8_t descriptor[kStreamingDescriptorBytes])
{
    if (!context || !context->recorder)
        return false;
    std::uint8_t cdb[12] = {0xB6};
    putBE16(cdb + 9, kStreamingDescriptorBytes);
    std::memcpy(transfer(context), descriptor, kStreamingDescriptorBytes);
    if (ExecuteDriverCommand(context, 12, cdb, kStreamingDescriptorBytes, 1, 0, true))
        return true;
    reportFailure(context);
    return false;
}

bool SetStreamingForWrite(MediaObject* object, int area, std::uint32_t readKBps, std::uint32_t writeKBps)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !object->table || !object->table->readTrackState)
        return false;
    TrackState state;
    if (!object->table->readTrackState(object, area, &state))
        return false;
    const auto start = static_cast<std::uint32_t>(state.start);
    const auto end = static_cast<std::uint32_t>(state.start + state.size);
    std::uint8_t descriptor[kStreamingDescriptorBytes];
    if (!PickWritePerformance(object, writeKBps, end, descriptor))
        fillStreaming(descriptor, readKBps == 0 && writeKBps == 0 ? kRdd : 0, start, end, readKBps, writeKBps);
    PostPlainMessage(context, FormatHexDump(context, descriptor, kStreamingDescriptorBytes, 8));
    return MMCSetStreaming(context, descriptor) ||
           MMCSetCDSpeed(context, static_cast<int>(readKBps), static_cast<int>(writeKBps));
}

bool MMCSetSpeed(MediaObject* object, const WriteOptions* options, std::uint32_t lowestEndLba, int mode)
{
    DriverContext* context = object ? object->context : nullptr;
    if (!context || !options)
        return false;
    std::uint32_t lastLba = 0;
    if (!MMCReadCapacity(context, &lastLba)) {
        reportFailure(context);
        lastLba = 0;
    }
    const std::uint32_t endLba = std::max(lastLba, lowestEndLba);
    const int discType = GetMediaDiscTypeIndex(object);
    const auto kbps = static_cast<std::uint32_t>(
        options->speedKBs ? options->speedKBs : orbx::SpeedFactorToKBps(options->speedFactor, discType));
    // SET CD SPEED has 16 bits; a higher rate is the drive's fastest anyway.
    int cdSpeed = kbps == 0 || kbps > static_cast<std::uint32_t>(kFastest) ? kFastest : static_cast<int>(kbps);

    std::uint8_t descriptor[kStreamingDescriptorBytes] = {};
    const bool picked = mode == kSpeedModePerformance && PickWritePerformance(object, kbps, endLba, descriptor);
    if (mode == kSpeedModeStreaming || (mode == kSpeedModePerformance && !picked)) {
        const bool noSpeed = options->speedFactor == 0 && options->speedKBs == 0;
        fillStreaming(descriptor, endLba == 0 || noSpeed ? kRdd : 0, 0, endLba, kbps, kbps);
    } else if (mode == kSpeedModeCapabilities && cdSpeed != kFastest) {
        std::uint8_t* page = nullptr;
        if (GetModePage2A(context, &page, -1)) {
            const std::uint32_t size = page[1] + 2u;
            tavu::ByteReader bytes(page, size);
            const std::uint32_t listed = bytes.u16BEAt(30);
            const std::uint32_t room = page[1] >= 30 ? (page[1] - 30u) / 4 : 0;
            int nearest = -1;
            for (std::uint32_t i = 0; i < std::min(listed, room); ++i) {
                const int speed = bytes.u16BEAt(32 + 4 * i + 2);
                if (nearest < 0 || std::abs(speed - cdSpeed) < std::abs(nearest - cdSpeed))
                    nearest = speed;
            }
            if (nearest >= 0)
                cdSpeed = nearest;
            FreeReply(page);
        }
    }
    PostPlainMessage(context, FormatHexDump(context, descriptor, kStreamingDescriptorBytes, 8));
    if (mode == kSpeedModeCdSpeed || mode == kSpeedModeCapabilities)
        return MMCSetCDSpeed(context, kFastest, cdSpeed) || MMCSetStreaming(context, descriptor);
    return MMCSetStreaming(context, descriptor) || MMCSetCDSpeed(context, kFastest, cdSpeed);
}

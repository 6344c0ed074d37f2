#include "drives/ScsiCdDevice.h"

#include <algorithm>
#include <cstring>

#include "drives/TrackList.h"
#include "tavu/ByteReader.h"

namespace {

constexpr std::uint32_t kTocBytes = 796;
constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint16_t kFailedStatus = 65535;

void put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 8);
    p[1] = std::uint8_t(v);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

} // namespace

ScsiCdDevice::ScsiCdDevice(ScsiManager* manager) : ScsiBaseDevice(manager) {}

ScsiCdDevice::~ScsiCdDevice() = default;

const std::uint32_t* ScsiCdDevice::getWriteSpeeds()
{
    static const std::uint32_t kSpeeds[] = {1, 0};
    return kSpeeds;
}

std::uint32_t ScsiCdDevice::getDefaultSpeed() { return 0; }

bool ScsiCdDevice::setSpeed(std::uint32_t speed)
{
    if ((speed & 0xFFFF) == 0xFFFF)
        return true;
    // 177 KB/s a factor, as the drives round 176.4 up.
    const std::uint32_t kbs = speed == 99 ? 0xFFFF : (speed * 177) & 0xFFFF;
    std::uint8_t cdb[12] = {0xBB};
    put16(cdb + 2, kbs);
    put16(cdb + 4, kbs);
    return executeCdb(12, cdb, 0, kNone) == 0;
}

bool ScsiCdDevice::isWriter() { return false; }

bool ScsiCdDevice::canReadCdda() { return false; }

bool ScsiCdDevice::isUnitReady() { return testUnitReady() == 0; }

bool ScsiCdDevice::vendorIs(const char* prefix) const
{
    return std::strncmp(reinterpret_cast<const char*>(inquiryData_ + 8), prefix, std::strlen(prefix)) == 0;
}

std::uint16_t ScsiCdDevice::sendBlockSize(std::int16_t size, std::uint8_t density)
{
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, 12);
    list[3] = 8;
    list[4] = density;
    list[9] = std::uint8_t(std::uint32_t(size) >> 16);
    list[10] = std::uint8_t(std::uint32_t(size) >> 8);
    list[11] = std::uint8_t(size);
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, 12, 0};
    return executeCdb(6, cdb, 12, kOut);
}

bool ScsiCdDevice::setBlockSize(std::int16_t size, std::uint32_t)
{
    if (sendBlockSize(size, 0) == 0)
        return true;
    const bool toshiba = vendorIs("TOSHIBA");
    std::uint8_t density = 0;
    switch (size) {
    case 2048: density = toshiba ? 0x83 : 0x01; break;
    case 2336: density = toshiba ? 0x83 : 0xC1; break;
    case 2324: density = 0x82; break;
    case 2352: density = toshiba ? 0x82 : 0x04; break;
    default: break;
    }
    sendBlockSize(size, density);
    return lastStatus_ == 0;
}

std::uint32_t ScsiCdDevice::getLastTrack()
{
    std::memset(transferBuffer_, 0, kTocBytes);
    std::uint8_t cdb[10] = {0x43};
    put16(cdb + 7, kTocBytes);
    executeCdb(10, cdb, kTocBytes, kIn);
    return transferBuffer_[3];
}

std::uint32_t ScsiCdDevice::getSessionCount()
{
    std::uint8_t cdb[10] = {0x43};
    cdb[8] = 0xFF;
    cdb[9] = 0x40;
    if (executeCdb(10, cdb, 0xFF, kIn) != 0)
        return getLastTrack() >= 1 ? 1 : 0;
    const std::uint8_t* reply = transferBuffer_;
    const std::uint8_t last = reply[3];
    if (last == 0)
        return reply[2];
    return reply[6] != 0 ? last : last - 1u;
}

std::uint32_t ScsiCdDevice::getLastSessionStart(std::uint32_t* lba)
{
    std::uint8_t cdb[10] = {0x43, 0, 1};
    cdb[8] = 0xFF;
    if (executeCdb(10, cdb, 12, kIn) != 0) {
        cdb[2] = 0;
        cdb[9] = 0x40;
        if (executeCdb(10, cdb, 12, kIn) != 0) {
            *lba = 0;
            return 0;
        }
        cdb[6] = transferBuffer_[2];
        if (executeCdb(10, cdb, 12, kIn) != 0) {
            *lba = 0;
            return 0;
        }
    }
    tavu::ByteReader reply(transferBuffer_, 12);
    *lba = reply.u32BEAt(8);
    return reply.u8At(6);
}

bool ScsiCdDevice::getTrackInfo(std::int16_t track, std::uint32_t* start, std::uint32_t* length, std::uint8_t* isAudio,
                                std::uint8_t* isData)
{
    std::uint8_t cdb[10] = {0x43};
    put16(cdb + 7, kTocBytes);
    if (executeCdb(10, cdb, kTocBytes, kIn) != 0)
        return false;
    tavu::ByteReader whole(transferBuffer_, kTocBytes);
    const std::uint32_t end = whole.u16BEAt(0) + 2u;
    if (end < 7)
        return false;
    tavu::ByteReader toc = whole.subAt(0, std::min(end, kTocBytes));
    for (size_t at = 4; at + 8 <= toc.size(); at += 8) {
        if (toc.u8At(at + 2) != std::uint8_t(track))
            continue;
        const std::uint8_t control = toc.u8At(at + 1) & 0x0F;
        const std::uint32_t address = toc.u32BEAt(at + 4);
        const std::uint32_t next = toc.u32BEAt(at + 12);  // fails when no descriptor follows
        if (!toc.ok())
            return false;
        *start = address;
        *length = next - address;
        *isAudio = (control & 0x04) ? 0 : 1;
        if (control & 0x04)
            *isData = 1;
        return true;
    }
    return false;
}

bool ScsiCdDevice::readTocRaw(TrackList*) { return true; }

std::uint16_t ScsiCdDevice::readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize)
{
    if (count < 0 || count > 0xFFFF || std::uint64_t(count) * blockSize > kTransferBufferBytes) {
        setError("%d blocks of %u bytes do not fit the transfer buffer", int(count), unsigned(blockSize));
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[10] = {0x28};
    put32(cdb + 2, lba);
    put16(cdb + 7, std::uint32_t(count));
    if (executeCdb(10, cdb, std::uint32_t(count) * blockSize, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

bool ScsiCdDevice::readVolumeLabel(std::uint32_t sessionStart, std::uint8_t* isCdiBridge, char* label,
                                   std::uint32_t size)
{
    // min(size, 32) - 1 would be -1: no room even for the terminating NUL.
    if (size == 0 || !label)
        return false;
    std::uint16_t blockSize = 2048;
    setBlockSize(std::int16_t(blockSize), 0);
    if (readBlocks(sessionStart + 16, 1, blockSize) != 0) {
        blockSize = 2336;
        setBlockSize(std::int16_t(blockSize), 0);
        if (readBlocks(sessionStart + 16, 1, blockSize) != 0)
            return false;
    }
    // The block just read is the first candidate; descriptors follow one a block.
    constexpr std::uint32_t kMaxBlocks = 40;
    std::uint32_t read = 1;
    while (transferBuffer_[0] != 1 && transferBuffer_[0] != 16) {
        if (read == kMaxBlocks || readBlocks(sessionStart + 16 + read, 1, blockSize) != 0)
            return false;
        ++read;
    }
    tavu::ByteReader block(transferBuffer_, blockSize);
    if (std::memcmp(transferBuffer_ + 8, "CD-RTOS CD-BRIDGE", 17) == 0 && isCdiBridge)
        *isCdiBridge = 1;
    const std::uint32_t n = std::min<std::uint32_t>(size, 32) - 1;
    block.bytesAt(40, label, n);
    label[n] = 0;
    return true;
}

bool ScsiCdDevice::buildTrackList(TrackList* list, TrackProgress progress)
{
    userBreak_ = 0;
    list->count = 0;
    list->sessionCount = std::uint16_t(getSessionCount());
    const std::uint32_t last = getLastTrack();
    for (std::uint32_t t = 1; t <= last; ++t) {
        std::uint32_t start = 0, length = 0;
        std::uint8_t audio = 0, data = 0;
        if (userBreak_ || !getTrackInfo(std::int16_t(t), &start, &length, &audio, &data))
            return false;
        std::int32_t pregap = 150;
        if (t == 1)
            pregap = std::int32_t(start) + 150;
        else if (audio && list->entry(list->count - 1).mode == 15)
            pregap = 0;
        TrackEntry& previous = list->entry(list->count - 1);
        previous.length = FramesToMsf(MsfToBlocks(previous.length) - pregap);
        list->append(TrackEntry(std::int32_t(t), std::int16_t(audio ? 15 : 1), LbaToMsf(std::int32_t(start)),
                                std::int32_t(length) - 152, pregap));
        if (progress)
            progress(std::int32_t(100 * t / last));
    }
    const std::int16_t first = list->entry(0).mode;
    std::uint16_t discMode = 0;
    if (first == 1) {
        discMode = 1;
        if (list->count >= 2) {
            const std::int16_t second = list->entry(1).mode;
            if (second == 1 || second == 2)
                discMode = 3;
            else if (second == 15)
                discMode = 2;
        }
    } else if (first == 2 || first == 3) {
        discMode = 3;
    }
    list->setDiscMode(discMode);
    if (progress)
        progress(100);
    return true;
}

std::uint16_t ScsiCdDevice::readCdda(std::uint32_t, std::uint32_t, std::uint32_t) { return 0xFFFF; }

std::int32_t ScsiCdDevice::getFreeBlocks() { return 0; }

std::uint32_t ScsiCdDevice::getMaxBlocks() { return 0; }

bool ScsiCdDevice::canLoadTray() { return false; }

bool ScsiCdDevice::allowMediumRemoval(std::uint8_t allow)
{
    const std::uint8_t cdb[6] = {0x1E, 0, 0, 0, std::uint8_t(allow == 0 ? 1 : 0), 0};
    return executeCdb(6, cdb, 0, kNone) == 0;
}

std::uint16_t ScsiCdDevice::ejectTray()
{
    const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, 2, 0};
    return executeCdb(6, cdb, 0, kNone);
}

std::uint16_t ScsiCdDevice::loadTray()
{
    const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, 3, 0};
    return executeCdb(6, cdb, 0, kNone);
}

void ScsiCdDevice::probeTrayLoad() {}

#include "drives/Dev_ATAPIReader.h"

#include <cstring>
#include <initializer_list>

#include "drives/TrackList.h"

namespace {

constexpr int kIn = 0;
constexpr int kNone = 2;

void putBe32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

std::uint8_t senseKey(const std::uint8_t* sense) { return sense[2] & 0x0F; }

} // namespace

Dev_ATAPIReader::Dev_ATAPIReader(ScsiManager* manager) : ScsiDevice(manager) {}
Dev_ATAPIReader::~Dev_ATAPIReader() = default;

std::uint8_t* Dev_ATAPIReader::findModePage10(std::uint8_t page)
{
    const std::uint32_t bytes = page == 0x2A ? 30 : page == 0x05 ? 60 : 7168;
    // DBD: the page right after the 8-byte header, where the walk below looks for it; a drive
    // that added block descriptors would push it past the offsets the walk starts from.
    const std::uint8_t cdb[10] = {0x5A, 0x08, page, 0, 0, 0, 0, static_cast<std::uint8_t>(bytes >> 8),
                                  static_cast<std::uint8_t>(bytes), 0};
    std::memset(transferBuffer_, 0, bytes);
    if (executeCdb(10, cdb, bytes, kIn) != 0) {
        if (senseKey(senseData_) != 6)
            return nullptr;
        lastStatus_ = 0;
    }
    // The page follows the 8-byte header, or a header the drive counted otherwise.
    for (std::uint32_t first : {4u, 8u, 12u}) {
        for (std::uint32_t at = first; at + 1 < bytes && at < 500 && transferBuffer_[at] != 0;
             at += 2u + transferBuffer_[at + 1]) {
            if ((transferBuffer_[at] & 0x3F) == page)
                return transferBuffer_ + at;
        }
    }
    return nullptr;
}

std::int32_t Dev_ATAPIReader::capabilitiesFactor(std::uint32_t offset)
{
    const std::uint8_t* page = findModePage10(0x2A);
    if (!page)
        return -1;
    return (page[offset] << 8 | page[offset + 1]) / 176;
}

const std::uint32_t* Dev_ATAPIReader::speedsUpTo(std::int32_t factor)
{
    std::memset(speedList_, 0, sizeof speedList_);
    std::size_t n = 0;
    speedList_[n++] = 1;
    if (factor != 1)
        speedList_[n++] = 2;
    if (factor != 1 && factor != 2)
        speedList_[n++] = 4;
    if (factor != 1 && factor != 2 && factor != 4)
        speedList_[n++] = 6;
    return speedList_;
}

const std::uint32_t* Dev_ATAPIReader::getWriteSpeeds()
{
    const std::int32_t f = capabilitiesFactor(8);
    if (f < 0)
        return nullptr;
    return speedsUpTo(f);
}

std::uint32_t Dev_ATAPIReader::getDefaultSpeed()
{
    const std::int32_t f = capabilitiesFactor(8);
    if (f < 0)
        return 0;
    return f == 1 ? 0 : f == 2 ? 1 : f == 4 ? 2 : 6;
}

bool Dev_ATAPIReader::setSpeed(std::uint32_t speed)
{
    const std::int16_t s = static_cast<std::int16_t>(speed);
    const std::uint16_t read = static_cast<std::uint16_t>(s * 176);
    const std::uint16_t write = static_cast<std::uint16_t>((s < 4 ? s : 4) * 176);
    const std::uint8_t cdb[12] = {0xBB, 0, static_cast<std::uint8_t>(read >> 8), static_cast<std::uint8_t>(read),
                                  static_cast<std::uint8_t>(write >> 8), static_cast<std::uint8_t>(write)};
    return executeCdb(12, cdb, 0, kNone) == 0;
}

bool Dev_ATAPIReader::readTocRaw(TrackList* list)
{
    constexpr std::uint32_t kBytes = 400;
    std::uint8_t cdb[10] = {0x43, 0, 0xC0, 0, 0, 0, 0, kBytes >> 8, kBytes & 0xFF, 0};
    std::memset(transferBuffer_, 0, kBytes);
    if (executeCdb(10, cdb, kBytes, kIn) != 0) {
        cdb[2] = 2;
        std::memset(transferBuffer_, 0, kBytes);
        if (executeCdb(10, cdb, kBytes, kIn) != 0)
            return false;
    }
    std::uint8_t toc[kBytes];
    std::memcpy(toc, transferBuffer_, kBytes);
    const std::uint32_t sessions = getSessionCount();
    const std::uint32_t end = (toc[0] << 8 | toc[1]) + 2u < kBytes ? (toc[0] << 8 | toc[1]) + 2u : kBytes;
    for (std::uint32_t s = 1; s <= sessions; ++s) {
        int first = -1, last = -1;
        for (std::uint32_t at = 4; at + 11 <= end; at += 11) {
            const std::uint8_t* d = toc + at;
            if (d[0] != s || (d[1] >> 4) != 1 || d[2] != 0)
                continue;
            if (d[3] == 0xA0)
                first = d[8];
            else if (d[3] == 0xA1)
                last = d[8];
        }
        if (first < 0 || last < 0)
            continue;
        for (int i = 0; i < list->count && i < TrackList::kMaxEntries; ++i)
            if (list->entries[i].number >= first && list->entries[i].number <= last)
                list->entries[i].session = static_cast<std::uint16_t>(s);
    }
    return true;
}

std::uint16_t Dev_ATAPIReader::readBlocks(std::uint32_t lba, std::int32_t count, std::uint16_t blockSize)
{
    if (blockSize == 2048)
        return ScsiDevice::readBlocks(lba, count, blockSize);
    // In 64 bits: a product that wrapped would pass and the drive be asked for the whole count.
    if (count < 0 || std::uint64_t(count) * blockSize > kTransferBufferBytes) {
        setError("%d blocks of %u bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * blockSize;
    // Any sector type: a drive checks a type it is given against the track, and whole
    // sectors are read from mode-1 and mode-2 tracks alike.
    std::uint8_t cdb[12] = {0xBE, 0};
    putBe32(cdb + 2, lba);
    cdb[6] = static_cast<std::uint8_t>(count >> 16);
    cdb[7] = static_cast<std::uint8_t>(count >> 8);
    cdb[8] = static_cast<std::uint8_t>(count);
    cdb[9] = blockSize == 2352 ? 0xF8 : blockSize == 2336 ? 0x58 : blockSize == 2324 ? 0x10 : 0;
    std::uint16_t status = executeCdb(12, cdb, bytes, kIn);
    if (status != 0 && senseKey(senseData_) == 1)
        status = lastStatus_ = 0;
    return status;
}

std::uint16_t Dev_ATAPIReader::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    if (std::uint64_t(count) * 2352 > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = 65535;
    }
    const std::uint32_t bytes = count * 2352;
    std::uint8_t cdb[12] = {0xBE, 0x04};
    putBe32(cdb + 2, lba);
    cdb[6] = static_cast<std::uint8_t>(count >> 16);
    cdb[7] = static_cast<std::uint8_t>(count >> 8);
    cdb[8] = static_cast<std::uint8_t>(count);
    cdb[9] = 0x10;
    std::uint16_t status = executeCdb(12, cdb, bytes, kIn);
    if (status != 0 && senseKey(senseData_) == 1)
        status = lastStatus_ = 0;
    return status;
}

bool Dev_ATAPIReader::canLoadTray()
{
    probeTrayLoad();
    return trayLoadable_ != 0;
}

std::uint16_t Dev_ATAPIReader::ejectTray()
{
    const std::uint8_t cdb[12] = {0x1B, 0, 0, 0, 2};
    return executeCdb(12, cdb, 0, kNone);
}

std::uint16_t Dev_ATAPIReader::loadTray()
{
    const std::uint8_t cdb[12] = {0x1B, 0, 0, 0, 3};
    return executeCdb(12, cdb, 0, kNone);
}

void Dev_ATAPIReader::probeTrayLoad()
{
    const bool refused = loadTray() != 0 && senseKey(senseData_) == 5 && senseData_[12] == 0x24;
    trayLoadable_ = refused ? 0 : 1;
}

bool Dev_ATAPIReader::queryFlag46() { return false; }
bool Dev_ATAPIReader::queryFlag47() { return false; }

std::int32_t Dev_ATAPIReader::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t* page = findModePage10(0x2A);
    if (!page)
        return -1;
    out->blockLength = ataBlockLength_;
    const std::int8_t c = static_cast<std::int8_t>(page[2]);
    out->mediumFlags[1] = c < 9;
    out->mediumFlags[2] = (c >> 1) & 1;
    out->mediumFlags[3] = c < 5;
    out->mediumFlags[4] = 1;
    out->trackMode = (c == 1 || c == 2 || c == 5 || c == 6) ? 1 : (c == 4 || c == 8) ? 2 : 0;
    out->pauseSeconds = 2;
    const std::int32_t f = (page[14] << 8 | page[15]) / 176;
    out->speedCode = static_cast<std::int16_t>(f == 1 ? 0 : f == 2 ? 1 : f == 4 ? 2 : 6);
    return 0;
}

std::int32_t Dev_ATAPIReader::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    ataBlockLength_ = in->blockLength;
    const std::uint32_t speed = in->speedCode == 0 ? 1 : in->speedCode == 1 ? 2 : in->speedCode == 2 ? 4 : 6;
    return setSpeed(speed) ? 0 : -1;
}

#include "drives/Dev_IMS522.h"

#include <climits>
#include <cstring>

#include "device/DeviceConversions.h"
#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kSector = 2352;
constexpr std::int32_t kChunk = 20;
constexpr std::int32_t kPregapChunk = 15;
constexpr std::uint32_t kAllPagesBytes = 509;
constexpr std::int32_t kFramesTo100Minutes = 450000;
const std::uint32_t kSpeeds[] = {1, 2, 0};

void putBcdMsf(std::uint8_t* at, const Msf& m)
{
    at[0] = BinToBcd(m.m);
    at[1] = BinToBcd(m.s);
    at[2] = BinToBcd(m.f);
}

void putSync(std::uint8_t* block)
{
    block[0] = 0;
    std::memset(block + 1, 0xFF, 10);
    block[11] = 0;
}

std::uint8_t discModeCode(std::uint16_t mode)
{
    switch (mode) {
    case 1: return 0x11;
    case 2: return 0x12;
    case 3: return 0x23;
    case 4: return 0x24;
    default: return 0x00;
    }
}

} // namespace

Dev_IMS522::Dev_IMS522(ScsiManager* manager) : Dev_IMS521(manager) { lastPauseSeconds_ = 2; }

const std::uint32_t* Dev_IMS522::getWriteSpeeds() { return kSpeeds; }
std::uint32_t Dev_IMS522::getDefaultSpeed() { return 1; }
bool Dev_IMS522::supportsDao() { return true; }
std::uint32_t Dev_IMS522::getDataBlockSize() { return 2352; }
std::uint32_t Dev_IMS522::getMode2BlockSize() { return 2352; }

std::int32_t Dev_IMS522::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x23, 0, 0, 0, 0, 0, 24, 0};
    std::uint16_t status = executeCdb(10, cdb, 24, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    readPage23(transferBuffer_, out);
    out->testWrite = transferBuffer_[19] != 0;
    out->speedCode = transferBuffer_[18] != 1;
    return 0;
}

std::uint8_t Dev_IMS522::speedByte(const WriteParameters& in) { return in.speedCode != 0 ? 2 : 1; }

bool Dev_IMS522::readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut)
{
    const std::uint8_t cdb[10] = {0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    if (executeCdb(10, cdb, 4, kIn) != 0) {
        *leadIn = *leadOut = 0;
        return false;
    }
    *leadIn = Be16(transferBuffer_);
    *leadOut = Be16(transferBuffer_ + 2);
    return true;
}

bool Dev_IMS522::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0) {
        setError("No tracks to write");
        return false;
    }
    const int n = tracks->count;
    if (n > kMaxLayoutTracks) {
        setError("%d tracks do not fit the disc layout of this drive (at most %d)", n, kMaxLayoutTracks);
        lastStatus_ = kFailedStatus;
        return false;
    }
    swapFrom_ = 0;
    std::uint32_t leadIn = 0;
    if (!readLeadLengths(&leadIn, &leadOutLength_))
        return false;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 12);
    b[1] = 0xA8;
    b[3] = 8;
    PutBe24(b + 9, kSector);
    const std::uint8_t select[6] = {0x15, 0x10, 0, 0, 12, 0};
    if (executeCdb(6, select, 12, kOut) != 0)
        return false;

    std::memset(b, 0, 20u * n);
    // Audio from the first audio track on is swapped; a disc without audio swaps nothing.
    swapFrom_ = INT32_MAX;
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks->entries[i];
        const std::int32_t start = MsfToBlocks(t.start);
        std::uint8_t* e = b + 20 * i;
        e[1] = 20;
        e[2] = t.mode == 15 ? 0 : 4;
        PutBe32(e + 12, static_cast<std::uint32_t>(start));
        PutBe32(e + 16, static_cast<std::uint32_t>(start + MsfToBlocks(t.length)));
        if (t.mode == 15 && swapFrom_ == INT32_MAX)
            swapFrom_ = start;
    }
    const std::uint8_t layout[10] = {0xED, 0, 0, 0, 0, 0, discModeCode(tracks->discMode), 0,
                                     static_cast<std::uint8_t>(20 * n), 0};
    if (executeCdb(10, layout, 20u * n, kOut) != 0)
        return false;

    const TrackEntry& first = tracks->entries[0];
    const bool audio = first.mode == 15;
    std::memset(b, 0, kChunk * kSector);
    if (!audio)
        for (std::int32_t k = 0; k < kChunk; ++k) {
            putSync(b + k * kSector);
            b[k * kSector + 15] = static_cast<std::uint8_t>(first.mode);
        }
    std::int32_t a = -150 - static_cast<std::int32_t>(leadIn);
    std::int32_t remaining = static_cast<std::int32_t>(leadIn);
    while (a < -150) {
        // Below -150 the time runs back from 100 minutes: lba + 150 would be negative, no BCD.
        for (std::int32_t k = 0; k < kChunk; ++k)
            putBcdMsf(b + k * kSector + 12, LbaToMsf(a + k < -150 ? a + k + kFramesTo100Minutes : a + k));
        if (writeBlocks(static_cast<std::uint32_t>(a), a < -170 ? kChunk : remaining, 1, kSector) != 0) {
            closeKeepingError();
            return false;
        }
        remaining -= kChunk;
        a += kChunk;
    }
    for (a = -150; a < 0; a += kPregapChunk) {
        if (!audio) {
            putSync(b);
            b[15] = static_cast<std::uint8_t>(first.mode);
            b[18] = b[22] = 0x20;
            b[2348] = 0x3F, b[2349] = 0x13, b[2350] = 0xB0, b[2351] = 0xBE;
            putBcdMsf(b + 12, LbaToMsf(a));
        }
        if (writeBlocks(static_cast<std::uint32_t>(a), kPregapChunk, 1, kSector) != 0) {
            closeKeepingError();
            return false;
        }
    }
    DriveTrace("In Process: %2i", pollCommand());
    DriveTrace("In Process: %2i", pollCommand());
    return true;
}

bool Dev_IMS522::endDao(TrackList* tracks)
{
    if (!tracks || tracks->count <= 0)
        return false;
    DriveTrace("write leadout %li", static_cast<long>(leadOutLength_));
    std::memset(transferBuffer_, 0, kChunk * kSector);
    const TrackEntry& last = tracks->entries[tracks->count - 1];
    std::int32_t a = MsfToLba(last.start) + MsfToBlocks(last.length);
    for (std::int32_t left = static_cast<std::int32_t>(leadOutLength_); left > 0; left -= kChunk, a += kChunk) {
        if (writeBlocks(static_cast<std::uint32_t>(a), left < kChunk ? left : kChunk, 1, kSector) != 0) {
            closeKeepingError();
            return false;
        }
    }
    DriveTrace("Flush Cache");
    const std::uint8_t sync[10] = {0x35, 0};
    return executeCdb(10, sync, 0, kNone) == 0;
}

std::int16_t Dev_IMS522::speedFromReply(std::uint8_t) { return 1; }
void Dev_IMS522::putSpeed(std::uint8_t*, std::int16_t) {}

std::int32_t Dev_IMS522::getAllPages(WriteParameters* out, std::uint32_t speedAt)
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x3F, 0, 0, 0, 0, kAllPagesBytes >> 8, kAllPagesBytes & 0xFF, 0};
    std::uint16_t status = executeCdb(10, cdb, kAllPagesBytes, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    out->speedCode = speedFromReply(r[speedAt]);
    out->testWrite = r[107] != 0;
    readPage23(r, out);
    out->underrunProtection = 0;
    out->pauseSeconds = lastPauseSeconds_;
    return 0;
}

std::int32_t Dev_IMS522::setAllPages(const WriteParameters* in, std::uint32_t withPage21)
{
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 13);
    b[7] = 8;
    PutBe24(b + 13, in->blockLength);
    b[16] = 0x23;
    b[17] = 6;
    b[19] = in->testWrite;
    b[21] = b[22] = b[23] = 0;
    putSpeed(b, in->speedCode);
    std::uint32_t length = 24;
    if (withPage21) {
        std::memset(b + 24, 0, 16);
        b[24] = 0x21;
        b[25] = 14;
        b[27] = static_cast<std::uint8_t>((in->trackMode & 3) | ((in->mediumFlags[2] & 1) << 2) |
                                          ((in->vendorBytes[0] & 1) << 3));
        b[28] = in->vendorBytes[5];
        length = 40;
    }
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t cdb[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(length), 0};
    return executeCdb(10, cdb, length, kOut);
}

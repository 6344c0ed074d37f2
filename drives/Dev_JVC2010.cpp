#include "drives/Dev_JVC2010.h"

#include <algorithm>
#include <cstring>

#include "device/DeviceConversions.h"
#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint8_t kAllPagesBytes = 96;
constexpr std::uint32_t kFullTocBytes = 32768;
constexpr std::uint32_t kSettleMs = 470000;
constexpr std::int32_t kMaxCapacity = 400000;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};

std::uint8_t ctlOf(const TrackEntry& e) { return e.mode == 15 ? 0x01 : 0x41; }

} // namespace

Dev_JVC2010::Dev_JVC2010(ScsiManager* manager) : ScsiDevice(manager) { lastPauseSeconds_ = 2; }
Dev_JVC2010::~Dev_JVC2010() = default;

const std::uint32_t* Dev_JVC2010::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint32_t Dev_JVC2010::getDefaultSpeed() { return 2; }
bool Dev_JVC2010::queryFlag46() { return false; }
bool Dev_JVC2010::queryFlag47() { return true; }
bool Dev_JVC2010::supportsDao() { return true; }
std::uint32_t Dev_JVC2010::getDataBlockSize() { return 2352; }
std::uint32_t Dev_JVC2010::getMode2BlockSize() { return 2352; }
void Dev_JVC2010::verifyTrack(DC_File*, std::uint8_t, std::uint16_t) { lastStatus_ = 0; }

void Dev_JVC2010::resetWriteState()
{
    lastPauseSeconds_ = 2;
    trackCount_ = 0;
    keptAddress_ = 0;
    afterTrack_ = 0;
}

std::uint16_t Dev_JVC2010::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t withSubchannel)
{
    const std::uint32_t per = withSubchannel ? 2368 : 2352;
    if (std::uint64_t(count) * per > kTransferBufferBytes) {
        setError("%u blocks of %u bytes do not fit the transfer buffer", count, per);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[12] = {0xD8, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count);
    if (executeCdb(12, cdb, count * per, kIn) != 0 && ((senseData_[2] & 0x0F) == 1 || senseData_[12] == 0xD7))
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_JVC2010::getFreeBlocks()
{
    std::int32_t a = getNextWritableAddress(0, 0, 0, 0);
    if (a < 0)
        a = 0;
    const std::uint8_t cdb[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    if (executeCdb(10, cdb, 8, kIn) != 0)
        return 0;
    std::int32_t c = static_cast<std::int32_t>(Be32(transferBuffer_));
    if (c < 0 || c > kMaxCapacity)
        c = 0;
    return std::max(c - a, 0);
}

std::uint32_t Dev_JVC2010::getMaxBlocks()
{
    const std::uint8_t vendor[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    if (executeCdb(10, vendor, 8, kIn) != 0)
        return 0;
    const std::uint32_t first = Be32(transferBuffer_);
    const std::uint8_t plain[10] = {0x25, 0};
    if (executeCdb(10, plain, 8, kIn) != 0)
        return 0;
    return first + Be32(transferBuffer_);
}

std::uint32_t Dev_JVC2010::getLastSessionStart(std::uint32_t* lba)
{
    const std::uint8_t sessions[10] = {0x43, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0};
    if (executeCdb(10, sessions, 12, kIn) != 0)
        return 0;
    const std::uint8_t k = transferBuffer_[3];
    const std::uint8_t full[10] = {0x43, 0, 0, 0, 0, 0, 0, kFullTocBytes >> 8, kFullTocBytes & 0xFF, 0x80};
    std::memset(transferBuffer_, 0, kFullTocBytes);
    if (executeCdb(10, full, kFullTocBytes, kIn) != 0)
        return 0;
    const std::uint32_t end = std::min<std::uint32_t>(Be16(transferBuffer_) + 2, kFullTocBytes);
    for (std::uint32_t at = 4; at + 11 <= end; at += 11) {
        const std::uint8_t* d = transferBuffer_ + at;
        if (d[0] == k && d[3] == BinToBcd(k)) {
            *lba = static_cast<std::uint32_t>(BcdMsfToLba(d[8], d[9], d[10]));
            break;
        }
    }
    return k;
}

std::uint16_t Dev_JVC2010::loadTray()
{
    const std::uint8_t cdb[10] = {0xE7, 0};
    executeCdb(10, cdb, 0, kNone);
    return 0;
}

std::int16_t Dev_JVC2010::speedFromReply(std::uint8_t v) { return v == 0 ? 0 : v == 1 ? 1 : 2; }

std::int32_t Dev_JVC2010::readAllPages(std::uint8_t pageControl, std::uint8_t allocation, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, static_cast<std::uint8_t>(pageControl | 0x3F), 0, allocation, 0};
    std::uint16_t status = executeCdb(6, cdb, allocation, kIn);
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
    out->underrunProtection = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (b >> 5 & 1));
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = lastPauseSeconds_;
    return 0;
}

std::int32_t Dev_JVC2010::getWriteParameters(std::uint32_t pageControl, WriteParameters* out)
{
    const std::int32_t status = readAllPages(static_cast<std::uint8_t>(pageControl & 0xC0), kAllPagesBytes, out);
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    out->speedCode = speedFromReply(r[94]);
    out->testWrite = r[82] & 1;
    out->mediumFlags[0] = r[87] == 2;
    return 0;
}

std::uint8_t Dev_JVC2010::densityFor(std::uint16_t blockLength, std::int16_t trackMode, bool jvc2010)
{
    switch (blockLength) {
    case 2352: return 4;
    case 2336: return jvc2010 ? 0xC1 : 0x82;
    case 2048: return trackMode == 2 ? 0x81 : 0x01;
    case 2324: return 0x82;
    default: return 0;
    }
}

std::int32_t Dev_JVC2010::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters current{};
    const std::int32_t status = getWriteParameters(0, &current);
    if (status != 0)
        return status;
    std::uint8_t* r = transferBuffer_;
    r[0] = r[1] = 0;
    r[94] = static_cast<std::uint8_t>(in->speedCode == 0 ? 0 : in->speedCode == 1 ? 1 : 2);
    PutBe24(r + 9, in->blockLength);
    if (const std::uint8_t d = densityFor(in->blockLength, in->trackMode, true))
        r[4] = d;
    r[5] = r[6] = r[7] = 0;
    r[82] = static_cast<std::uint8_t>((r[82] & ~3) | (in->testWrite ? 3 : 0));
    r[87] = in->mediumFlags[0] > 0 ? 2 : 0;
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kAllPagesBytes, 0};
    return executeCdb(6, cdb, kAllPagesBytes, kOut);
}

std::int32_t Dev_JVC2010::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0x43, 0, 0, 0, 0, 0, 0, kTocReadBytes >> 8, kTocReadBytes & 0xFF, 0};
    std::memset(transferBuffer_, 0, kTocReadBytes);
    if (executeCdb(10, cdb, kTocReadBytes, kIn) != 0) {
        if ((senseData_[2] & 0x0F) == 8)
            trackRecord_ = TocEntryRecord{};
        return 0;
    }
    const std::uint8_t* r = transferBuffer_;
    const std::uint32_t at = 4 + 8u * (track > 0 ? track - 1u : 0u);
    const std::uint8_t kind = trackRecord_.trackKind;
    trackRecord_ = TocEntryRecord{};
    trackRecord_.lastTrackNumber = r[3];
    if (at + 16 <= kTocReadBytes) {
        const std::uint32_t start = Be32(r + at + 4);
        PutBe32(reinterpret_cast<std::uint8_t*>(&trackRecord_.trackStartBe), start);
        PutBe32(reinterpret_cast<std::uint8_t*>(&trackRecord_.trackSizeBe), Be32(r + at + 12) - start);
        trackRecord_.trackControl = r[at + 1] & 0x0F;
        trackRecord_.trackKind = (r[at + 1] & 0x04) ? static_cast<std::uint8_t>((kind & 0xF3) | 3)
                                                     : static_cast<std::uint8_t>(kind | 0x0F);
    }
    return 0;
}

std::int32_t Dev_JVC2010::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (trackCount_ != 0)
        return static_cast<std::int32_t>(keptAddress_);
    readTocEntry(0xFF);
    if (lastStatus_ != 0)
        return (senseData_[2] & 0x0F) == 8 ? 0 : -1;
    if (trackRecord_.lastTrackNumber == 0)
        return 0;
    const std::uint8_t full[10] = {0x43, 0, 0, 0, 0, 0, 0, kFullTocBytes >> 8, kFullTocBytes & 0xFF, 0x80};
    std::memset(transferBuffer_, 0, kFullTocBytes);
    if (executeCdb(10, full, kFullTocBytes, kIn) != 0)
        return 0;
    const std::uint8_t session = transferBuffer_[3];
    const std::uint32_t end = std::min<std::uint32_t>(Be16(transferBuffer_) + 2, kFullTocBytes);
    for (std::uint32_t at = 4; at + 11 <= end; at += 11) {
        const std::uint8_t* d = transferBuffer_ + at;
        if (d[3] == 0xB0 && d[0] == session)
            return BcdMsfToLba(d[4], d[5], d[6]) + 150;
    }
    return 0;
}

bool Dev_JVC2010::setLimits(std::int32_t address, std::int32_t count)
{
    DriveTrace("SetLimits( lad=%li, nr=%li )", static_cast<long>(address), static_cast<long>(count));
    std::uint8_t cdb[12] = {0xB3, 0};
    PutBe32(cdb + 2, static_cast<std::uint32_t>(address));
    PutBe32(cdb + 6, static_cast<std::uint32_t>(count));
    if (executeCdb(12, cdb, 0, kNone) != 0) {
        senseData_[2] = static_cast<std::uint8_t>((senseData_[2] & 0xF0) | 7);
        lastStatus_ = 0;
    }
    return true;
}

bool Dev_JVC2010::setSubcode(std::uint8_t p, std::uint8_t qadr, std::uint8_t track, std::uint8_t index)
{
    DriveTrace("SetSubcode( p=%i, qadr=0x%02x, track=%i, index=%i )", p, qadr, track, index);
    setTransferLength(4);
    transferBuffer_[0] = p;
    transferBuffer_[1] = qadr;
    transferBuffer_[2] = BinToBcd(track);
    transferBuffer_[3] = BinToBcd(index);
    const std::uint8_t cdb[10] = {0xC2, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    return executeCdb(10, cdb, 4, kOut) == 0;
}

void Dev_JVC2010::putItem(int i, std::uint8_t control, std::uint8_t point, std::uint8_t a, std::uint8_t b,
                          std::uint8_t c)
{
    std::uint8_t* item = tocItems_ + 3 + 5 * (i - 1);
    item[0] = control;
    item[1] = point;
    item[2] = a;
    item[3] = b;
    item[4] = c;
}

void Dev_JVC2010::putItemAt(int i, std::uint8_t control, std::uint8_t point, const Msf& m)
{
    putItem(i, control, point, BinToBcd(m.m), BinToBcd(m.s), BinToBcd(m.f));
}

std::uint16_t Dev_JVC2010::sendTocItems(int n)
{
    const std::uint32_t length = 5u * static_cast<std::uint32_t>(n) + 18u;
    setTransferLength(length);
    std::memcpy(transferBuffer_, tocItems_, length);
    // From 48 tracks on the length outgrows byte 8; below that byte 7 is 0 either way.
    std::uint8_t cdb[10] = {0xC2, 0};
    PutBe16(cdb + 7, length);
    return executeCdb(10, cdb, length, kOut);
}

std::uint16_t Dev_JVC2010::vendor12(std::uint8_t opcode, std::uint8_t byte1, std::uint8_t byte5)
{
    const std::uint8_t cdb[12] = {opcode, byte1, 0, 0, 0, byte5, 0};
    return executeCdb(12, cdb, 0, kNone);
}

std::int32_t Dev_JVC2010::writeTrack(std::uint8_t kind, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                     std::int32_t blocks, std::int32_t address, std::uint8_t, std::uint8_t)
{
    if (trackCount_ >= TrackList::kMaxEntries) {
        setError("A disc holds at most %d tracks", TrackList::kMaxEntries);
        return lastStatus_ = kFailedStatus;
    }
    ++trackCount_;
    const std::uint8_t number = static_cast<std::uint8_t>(getLastTrack() + static_cast<std::uint32_t>(trackCount_));
    const bool audio = kind == 4;
    const std::uint8_t ctl = audio ? 0x01 : 0x41;
    setLimits(address - 150, 150);
    if (!setSubcode(1, ctl, number, 0))
        return lastStatus_;
    setLimits(address, 1);
    if (!setSubcode(1, ctl, number, 1))
        return lastStatus_;
    setLimits(address + 1, blocks + 1);
    if (!setSubcode(0, ctl, number, 1))
        return lastStatus_;
    afterTrack_ = static_cast<std::uint32_t>(address + blocks + 2);
    trackEnd_ = static_cast<std::uint32_t>(address + blocks);
    putItemAt(trackCount_, ctl, BinToBcd(number), LbaToMsf(address));
    // The pregap from cleared blocks: 150 audio blocks, or 145 data blocks right before the
    // track (the drive makes the first five).
    std::memset(transferBuffer_, 0, 5 * 2352);
    const std::int32_t runs = audio ? 30 : 29;
    const std::int32_t from = audio ? address - 150 : address - 145;
    for (std::int32_t k = 0; k < runs; ++k)
        if (writeBlocks(static_cast<std::uint32_t>(from + 5 * k), 5, 0, audio ? 2352 : 2048) != 0)
            return lastStatus_;
    afterTrack_ += 150;
    return 0;
}

std::int32_t Dev_JVC2010::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last, std::int16_t blockSize)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize);
    if (count < 0 || bytes > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    const bool ends = last != 0 || lba + static_cast<std::uint32_t>(count) == trackEnd_;
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    cdb[9] = ends ? 0 : 0x80;
    if (traceWrites_)
        DriveTrace("Write_1( %li, %li, %s, %li )", static_cast<long>(static_cast<std::int32_t>(lba)),
                   static_cast<long>(count), last ? "last" : ".", static_cast<long>(bytes));
    return executeCdbRetry(10, cdb, bytes, kOut);
}

std::int32_t Dev_JVC2010::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                     std::uint8_t)
{
    tavu::win32::sleep(kSettleMs);
    if (const std::uint16_t status = vendor12(0xE1, 0, 0))
        return status;
    keptAddress_ = afterTrack_;
    return 0;
}

std::int32_t Dev_JVC2010::fixation(std::uint8_t waitReady, std::uint8_t, std::uint8_t noFlag, std::uint8_t lastTrack)
{
    const int n = trackCount_;
    if (n < 1 || n > TrackList::kMaxEntries) {
        setError("No track was written");
        return lastStatus_ = kFailedStatus;
    }
    const std::uint8_t* itemN = tocItems_ + 3 + 5 * (n - 1);
    const std::uint8_t* item1 = tocItems_ + 3;
    const std::uint8_t ctlN = itemN[0], ctl1 = item1[0], firstNumber = item1[1];
    putItem(n + 1, ctlN, 0xA0, firstNumber, 0, 0);
    // The caller counts its tracks in binary; every point and track byte of the items is BCD.
    putItem(n + 2, ctlN, 0xA1, BinToBcd(lastTrack), 0, 0);
    putItemAt(n + 3, ctl1, 0xA2, LbaToMsf(static_cast<std::int32_t>(keptAddress_) - 150));
    tocItems_[0] = tocItems_[1] = tocItems_[2] = 0;
    trackCount_ = 0;
    keptAddress_ = 0;
    if (sendTocItems(n) != 0)
        lastStatus_ = 0;
    if (vendor12(0xE3, 0, noFlag ? 0 : 0x80) != 0) {
        if ((senseData_[2] & 0x0F) == 0 && senseData_[12] == 0)
            lastStatus_ = 0;
        else
            return lastStatus_;
    }
    if (waitReady == 1 && testUnitReady() != 0)
        waitUntilReady(20000);
    return lastStatus_;
}

bool Dev_JVC2010::describeTracks(const TrackList& tracks)
{
    const int n = tracks.count;
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks.entries[i];
        const std::int32_t b = MsfToBlocks(t.start);
        const std::int32_t p = MsfToBlocks(t.pregap);
        const std::uint8_t ctl = ctlOf(t);
        const std::uint8_t number = static_cast<std::uint8_t>(t.number);
        if (i == 0) {
            setLimits(-150, 150);
            if (!setSubcode(1, ctl, number, 0))
                return false;
        } else if (p > 0) {
            setLimits(b - p, p);
            if (!setSubcode(1, ctl, number, 0))
                return false;
        }
        setLimits(b, MsfToBlocks(t.length));
        if (!setSubcode(0, ctl, number, 1))
            return false;
        putItemAt(i + 1, ctl, BinToBcd(number), LbaToMsf(MsfToLba(t.start) + 150));
    }
    const TrackEntry& last = tracks.entries[n - 1];
    const std::uint8_t ctl = ctlOf(last);
    putItem(n + 1, ctl, 0xA0, BinToBcd(1), 0, 0);
    putItem(n + 2, ctl, 0xA1, BinToBcd(static_cast<std::uint8_t>(n)), 0, 0);
    putItemAt(n + 3, ctl, 0xA2, LbaToMsf(MsfToLba(last.start) + MsfToBlocks(last.length) + 150));
    return true;
}

bool Dev_JVC2010::writeFirstPregap()
{
    std::memset(transferBuffer_, 0, 10 * 2352);
    for (std::int32_t k = 0; k < 15; ++k)
        if (writeBlocks(static_cast<std::uint32_t>(-150 + 10 * k), 10, 0, 2352) != 0)
            return false;
    return true;
}

bool Dev_JVC2010::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    const int n = tracks->count;
    trackCount_ = static_cast<std::int16_t>(n);
    const std::uint8_t prepare[12] = {0xE6, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0x05, 0x22, 0xD8, 0, 0};
    executeCdb(12, prepare, 4, kIn);
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    params.blockLength = 2352;
    params.mediumFlags[0] = 1;
    if (setWriteParameters(&params, 0) != 0)
        return false;
    std::memset(tocItems_, 0, sizeof tocItems_);
    vendor12(0xE4, 0, 0x80);
    if (!describeTracks(*tracks))
        return false;
    const TrackEntry& last = tracks->entries[n - 1];
    const std::int32_t end = MsfToBlocks(last.start) + MsfToBlocks(last.length);
    trackEnd_ = static_cast<std::uint32_t>(end);
    setLimits(end, 160);
    if (!setSubcode(1, ctlOf(last), static_cast<std::uint8_t>(last.number), 1))
        return false;
    keptAddress_ = static_cast<std::uint32_t>(MsfToLba(last.start) + MsfToBlocks(last.length) + 150);
    sendTocItems(n);
    std::uint8_t* b = transferBuffer_;
    auto blockDescriptor = [&]() {
        std::memset(b, 0, 12);
        b[1] = 0x83;
        b[3] = 8;
        b[4] = 4;
        PutBe24(b + 9, 2352);
        const std::uint8_t select[6] = {0x15, 0x10, 0, 0, 12, 0};
        executeCdb(6, select, 12, kOut);
    };
    blockDescriptor();
    if (!writeFirstPregap())
        return false;
    blockDescriptor();
    return true;
}

bool Dev_JVC2010::endDao(TrackList* tracks)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    const TrackEntry& last = tracks->entries[tracks->count - 1];
    // After the last block of the track: the start is a count, so its block is s + 150.
    const std::int32_t a = MsfToLba(last.start) + 150 + MsfToBlocks(last.length);
    for (std::int32_t k = 0; k < 30; ++k)
        writeBlocks(static_cast<std::uint32_t>(a + 5 * k), 5, k == 29, 2352);
    waitUntilReady(5000);
    // The close fixes what was written; a refused one leaves the disc open.
    const bool closed = closeTrack(0, 0, 0, 0, 0, 0) == 0;
    keptAddress_ = static_cast<std::uint32_t>(a + 150);
    return closed;
}

#include "drives/Dev_Delta.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {

constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::int32_t kPostgapWrites = 15;
constexpr std::int32_t kPostgapBlocks = 10;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

void putMsf(std::uint8_t* at, const Msf& m)
{
    at[0] = m.m;
    at[1] = m.s;
    at[2] = m.f;
}

} // namespace

const std::uint32_t* Dev_Delta::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::int32_t Dev_Delta::sendWrite10(std::uint32_t lba, std::int32_t count, std::int16_t blockSize)
{
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize), kOut);
}

std::int32_t Dev_Delta::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    DriveTrace("Write_1( %li, %d, %d )", static_cast<long>(static_cast<std::int32_t>(lba)), count, blockSize);
    return sendWrite10(lba, count, blockSize);
}

bool Dev_Delta::supportsDao() { return false; }
std::uint32_t Dev_Delta::getDataBlockSize() { return 2352; }
std::uint32_t Dev_Delta::getMode2BlockSize() { return 2352; }

std::uint32_t Dev_Delta::buildCueSheet(const TrackList& tracks)
{
    std::uint8_t* cue = transferBuffer_;
    const std::uint32_t room = 8u * (2u * static_cast<std::uint32_t>(tracks.count) + 2u);
    std::memset(cue, 0, room);
    const TrackEntry& first = tracks.entries[0];
    const std::uint8_t leadCtl = first.mode == 15 ? 0x01 : 0x41;
    std::uint8_t* e = cue;
    e[0] = leadCtl;
    e[3] = 0x01;
    e += 8;
    for (int i = 0; i < tracks.count; ++i) {
        const TrackEntry& t = tracks.entries[i];
        // The list holds each start as the count of its first block: s + 150 is the block.
        const std::int32_t s = MsfToLba(t.start);
        const std::int32_t p = MsfToBlocks(t.pregap);
        const bool data = t.mode >= 1 && t.mode <= 3;
        const bool audio = t.mode == 15;
        const std::uint8_t ctl = data ? 0x41 : audio ? 0x01 : 0x00;
        if (p > 0) {
            e[0] = ctl;
            e[1] = static_cast<std::uint8_t>(t.number);
            e[2] = 0;
            if (data || audio)
                e[3] = i == 0 ? (t.mode == 1 ? 0x14 : audio ? 0x01 : 0x24) : (t.mode == 1 ? 0x11 : audio ? 0x00 : 0x21);
            putMsf(e + 5, LbaToMsf(s + 150 - p));
            e += 8;
        }
        e[0] = ctl;
        e[1] = static_cast<std::uint8_t>(t.number);
        e[2] = 1;
        if (data || audio)
            e[3] = t.mode == 1 ? 0x11 : audio ? 0x00 : 0x21;
        putMsf(e + 5, LbaToMsf(s + 150));
        e += 8;
    }
    const TrackEntry& last = tracks.entries[tracks.count - 1];
    e[0] = leadCtl;
    e[1] = 0xAA;
    e[2] = 0x01;
    e[3] = 0x01;
    putMsf(e + 5, LbaToMsf(MsfToLba(last.start) + 150 + MsfToBlocks(last.length)));
    e += 8;
    const std::uint32_t length = static_cast<std::uint32_t>(e - cue);
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (const std::uint8_t* x = cue; x < e; x += 8)
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7],
                   static_cast<long>(MsfToLba(Msf(x[5], x[6], x[7]))));
    return length;
}

bool Dev_Delta::sendCueSheetAndPregap(std::uint32_t length, std::int32_t pregapLba, std::int32_t pregapBlocks)
{
    std::uint8_t cue[10] = {0x5D, 0};
    PutBe24(cue + 6, length);
    if (executeCdb(10, cue, length, kOut) != 0)
        return false;
    std::uint8_t write[12] = {0xAA, 0};
    PutBe32(write + 2, static_cast<std::uint32_t>(pregapLba));
    PutBe16(write + 8, static_cast<std::uint32_t>(pregapBlocks));
    return executeCdb(12, write, 0, kOut) == 0;
}

bool Dev_Delta::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    const std::uint8_t* page = findModePage10(0x05);
    if (!page)
        return false;
    std::uint8_t saved[52];
    std::memcpy(saved, page, sizeof saved);
    std::memset(transferBuffer_, 0, kListBytes);
    std::memcpy(transferBuffer_ + 8, saved, sizeof saved);
    std::uint8_t* p = transferBuffer_ + 8;
    p[0] &= 0x3F;
    p[2] = 0x02;
    p[3] = multisession ? 0xC0 : 0;
    const std::uint8_t select[12] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0, 0, 0};
    if (executeCdb(12, select, kListBytes, kOut) != 0)
        return false;
    const std::uint32_t length = buildCueSheet(*tracks);
    return sendCueSheetAndPregap(length, -150, MsfToBlocks(tracks->entries[0].pregap));
}

bool Dev_Delta::endDao(TrackList* tracks)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    DriveTrace("postgap");
    const TrackEntry& last = tracks->entries[tracks->count - 1];
    // After the last block of the track: the start is a count, so its block is s + 150.
    std::int32_t lba = MsfToLba(last.start) + 150 + MsfToBlocks(last.length);
    std::memset(transferBuffer_, 0, std::size_t(kPostgapBlocks) * 2352);
    for (std::int32_t i = 0; i < kPostgapWrites; ++i, lba += kPostgapBlocks) {
        std::uint8_t write[12] = {0xAA, 0};
        PutBe32(write + 2, static_cast<std::uint32_t>(lba));
        PutBe32(write + 6, kPostgapBlocks);
        if (executeCdbRetry(12, write, kPostgapBlocks * 2352, kOut) != 0)
            return false;
    }
    const std::uint8_t sync[10] = {0x35, 0};
    return executeCdb(10, sync, 0, kNone) == 0;
}

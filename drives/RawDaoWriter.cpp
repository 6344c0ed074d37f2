#include "drives/RawDaoWriter.h"

#include <algorithm>
#include <cstring>

#include "device/DeviceConversions.h"
#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::int32_t kFramesTo100Minutes = 450000;
constexpr std::int32_t kLeadInChunk = 15;
constexpr std::int32_t kPregapChunk = 5;
constexpr std::int32_t kPregapBlocks = 150;
constexpr std::int32_t kEndChunk = 10;
constexpr std::int32_t kPostgapChunks = 15;
constexpr std::int32_t kLeadOutChunks = 675;
constexpr std::uint32_t kSettleMs = 10000;
constexpr std::int32_t kLeadInMost = 10 * 60 * 75;
constexpr std::uint16_t kFailedStatus = 65535;

void putBcdMsf(std::uint8_t* at, const Msf& msf)
{
    at[0] = BinToBcd(msf.m);
    at[1] = BinToBcd(msf.s);
    at[2] = BinToBcd(msf.f);
}

std::uint8_t controlAdr(const TrackEntry& e) { return static_cast<std::uint8_t>((e.control << 4) | 1); }

// The address whose header time is that of a lead-in block: below -150 the time runs back
// from 100 minutes (as the block's Q does), where lba + 150 would be negative and no BCD.
std::int32_t headerAddress(std::int32_t lba) { return lba < -kPregapBlocks ? lba + kFramesTo100Minutes : lba; }

} // namespace

void RawDaoWriter::buildWriteParametersPage(std::uint8_t* list, const WriteParameters& params)
{
    std::memset(list, 0, kListBytes);
    std::uint8_t* p = list + 8;
    p[0] = 0x05;
    p[1] = 0x32;
    p[2] = static_cast<std::uint8_t>((params.underrunProtection > 0 ? 0x40 : 0) | (params.testWrite ? 0x11 : 0x01));
    PutBe16(p + 14, 150);
}

void RawDaoWriter::buildTrackPage(std::uint8_t* list, const WriteParameters& params, std::uint8_t kind,
                                  std::uint8_t mode, std::uint8_t track, std::uint8_t leaveOpen)
{
    buildWriteParametersPage(list, params);
    std::uint8_t* p = list + 8;
    std::uint8_t trackMode = 0;
    if (kind == 4) {
        p[4] = 0;
    } else if (mode == 1) {
        trackMode = 0x04;
        p[4] = 8;
    } else if (mode == 2) {
        trackMode = 0x04;
        p[4] = 10;
        p[8] = 0x20;
    } else if (mode == 3) {
        // CD-ROM XA session format only with the first track: the media driver passes the
        // track number where the form argument was.
        trackMode = 0x04;
        p[4] = 12;
        if (track == 1)
            p[8] = 0x20;
    }
    p[3] = leaveOpen ? static_cast<std::uint8_t>(trackMode | 0xC0) : static_cast<std::uint8_t>(trackMode & 0x3F);
}

std::uint16_t RawDaoWriter::sendWrite10(std::uint32_t lba, std::int32_t count, std::uint32_t bytes)
{
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return device_.executeCdbRetry(10, cdb, bytes, kOut);
}

std::int32_t RawDaoWriter::writeBlocks(std::uint32_t lba, std::int32_t count, std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    // The drive would read the blocks from past the transfer buffer's end.
    if (count < 0 || count > 0xFFFF || std::uint64_t(count) * stride > ScsiBaseDevice::kTransferBufferBytes ||
        (rawMode_ && count > 0 && stride < kSectorBytes)) {
        device_.setError("%d blocks of %u bytes do not fit the transfer buffer", count, stride);
        return device_.lastStatus_ = kFailedStatus;
    }
    if (!rawMode_)
        return sendWrite10(lba, count, static_cast<std::uint32_t>(count) * stride);
    if (count == 0)
        return 0;
    const std::size_t bytes = std::size_t(count) * stride;
    staging_.assign(device_.getTransferBuffer(), device_.getTransferBuffer() + bytes);
    // Every block is widened in the transfer buffer, which an asynchronous command would still be
    // reading while the next piece is made, and which the media driver sends again after a
    // failure: each piece is waited for, and the caller's blocks are put back at the end.
    device_.clearAsyncRequest();
    std::int32_t status = 0;
    for (std::int32_t done = 0; done < count && status == 0; done += kMaxBlocksPerWrite)
        status = writeRaw(lba + static_cast<std::uint32_t>(done), done, std::min(kMaxBlocksPerWrite, count - done), stride);
    std::memcpy(device_.getTransferBuffer(), staging_.data(), bytes);
    return status;
}

std::int32_t RawDaoWriter::writeRaw(std::uint32_t lba, std::int32_t first, std::int32_t n, std::uint32_t stride)
{
    std::uint8_t* buffer = device_.getTransferBuffer();
    const TrackEntry fallback;
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t at = static_cast<std::int32_t>(lba) + k;
        // The track of this block: the last whose pregap begins at or before it.
        const TrackEntry* track = &fallback;
        for (int i = daoTracks_.count - 1; i >= 0; --i) {
            const TrackEntry& e = daoTracks_.entries[i];
            if (MsfToBlocks(e.start) - MsfToBlocks(e.pregap) <= at) {
                track = &e;
                break;
            }
        }
        const std::int32_t start = MsfToBlocks(track->start);
        const std::int32_t pregap = MsfToBlocks(track->pregap);
        // Decided per block: a call that begins in a pregap runs on into the track.
        const bool inPregap = pregap > 0 && start - pregap <= at && at < start;
        std::uint8_t* block = buffer + std::size_t(k) * kRawBlockBytes;
        std::memcpy(block, staging_.data() + std::size_t(first + k) * stride, kSectorBytes);
        std::uint8_t* q = block + kSectorBytes;
        std::memset(q, 0, 16);
        q[0] = controlAdr(*track);
        q[1] = BinToBcd(static_cast<std::uint8_t>(track->number));
        q[2] = inPregap ? 0 : 1;
        putBcdMsf(q + 3, FramesToMsf(inPregap ? start - at : at - start));
        putBcdMsf(q + 7, LbaToMsf(at));
        q[15] = inPregap ? 0x80 : 0;
        std::memcpy(qBlock_, q, sizeof qBlock_);
    }
    return sendWrite10(lba, n, static_cast<std::uint32_t>(n) * kRawBlockBytes);
}

RawDaoWriter::Outcome RawDaoWriter::prepare(const char* className, const TrackList* tracks, std::uint32_t multisession)
{
    if (className)
        DriveTrace("PrepareDAO: Das ist die Klasse %s\n", className);
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return Outcome::Failed;
    rawMode_ = true;
    daoTracks_ = *tracks;
    const int n = tracks->count;
    const TrackEntry& first = tracks->entries[0];
    const TrackEntry& last = tracks->entries[n - 1];
    std::uint8_t* buffer = device_.getTransferBuffer();

    const std::uint8_t info[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, 0x22, 0};
    if (device_.executeCdb(10, info, 0x22, kIn) != 0) {
        rawMode_ = false;
        return Outcome::Failed;
    }
    const std::int32_t leadIn = kFramesTo100Minutes - (buffer[17] * 4500 + buffer[18] * 75 + buffer[19]);
    DriveTrace("leadinlen:%ld", static_cast<long>(leadIn));
    // The lead-in lies in the ten minutes below 100:00:00 (the addresses below -150). Any other
    // start (FF FF FF of a closed disc, a later session's) leaves none this writer can place:
    // the disc would be written without one, or with minutes of it.
    if (leadIn <= 0 || leadIn > kLeadInMost) {
        device_.setError("The drive reports no lead-in start below 100 minutes (%u:%u:%u)", buffer[17], buffer[18],
                         buffer[19]);
        device_.lastStatus_ = kFailedStatus;
        rawMode_ = false;
        return Outcome::Failed;
    }

    std::memset(buffer, 0, 100);
    std::uint8_t* p = buffer + 8;
    p[0] = 0x05;
    p[1] = 0x32;
    p[2] = static_cast<std::uint8_t>((saved_.testWrite ? 0x13 : 0x03) | (saved_.underrunProtection > 0 ? 0x40 : 0));
    p[3] = multisession ? 0xC0 : 0;
    p[4] = 1;
    const std::uint8_t select[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    if (device_.executeCdb(10, select, kListBytes, kOut) != 0) {
        rawMode_ = false;
        return Outcome::Failed;
    }

    tavu::win32::sleep(kSettleMs);
    DriveTrace("TOC Beginn\n");
    std::memset(tocItems_, 0, sizeof tocItems_);
    for (int i = 0; i < n; ++i) {
        const TrackEntry& e = tracks->entries[i];
        std::uint8_t* item = tocItems_ + 16 * i;
        item[0] = e.mode == 15 ? 0x01 : 0x41;
        item[2] = BinToBcd(static_cast<std::uint8_t>(e.number));
        putBcdMsf(item + 7, LbaToMsf(MsfToLba(e.start) + 150));
    }
    const std::uint8_t lastControl = tocItems_[16 * (n - 1)];
    std::uint8_t* a0 = tocItems_ + 16 * n;
    a0[0] = lastControl, a0[2] = 0xA0, a0[7] = BinToBcd(1);
    std::uint8_t* a1 = a0 + 16;
    a1[0] = lastControl, a1[2] = 0xA1, a1[7] = BinToBcd(static_cast<std::uint8_t>(n));
    std::uint8_t* a2 = a1 + 16;
    a2[0] = lastControl, a2[2] = 0xA2;
    putBcdMsf(a2 + 7, LbaToMsf(MsfToLba(last.start) + MsfToBlocks(last.length) + 150));
    const int items = n + 3;
    for (int i = 0; i < items; ++i) {
        const std::uint8_t* t = tocItems_ + 16 * i;
        DriveTrace("%x %x %x %x %x %x %x %x %x %x %x %x %x %x %x %x\n", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                   t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]);
    }
    DriveTrace("TOC Ende\n");

    // The lead-in: every item three blocks long, 1..N, A0, A1, A2, then from the start again.
    std::int32_t address = -kPregapBlocks - leadIn;
    std::int32_t running = kFramesTo100Minutes - leadIn;
    DriveTrace("adr: %lx, leadinlen:%ld", static_cast<unsigned long>(address), static_cast<long>(leadIn));
    rawMode_ = false;
    int item = 0;
    for (std::int32_t left = leadIn; left > 0;) {
        const std::int32_t chunk = std::min(kLeadInChunk, left);
        std::memset(buffer, 0, std::size_t(chunk) * kRawBlockBytes);
        for (std::int32_t k = 0; k < chunk; ++k) {
            std::uint8_t* block = buffer + std::size_t(k) * kRawBlockBytes;
            device_.encodeSector(&first, headerAddress(address + k), block);
            std::uint8_t* q = block + kSectorBytes;
            std::memcpy(q, tocItems_ + 16 * item, 16);
            putBcdMsf(q + 3, FramesToMsf(running++));
            if (k % 3 == 2)
                item = (item + 1) % items;
        }
        if (writeBlocks(static_cast<std::uint32_t>(address), chunk, kRawBlockBytes) != 0)
            return Outcome::WriteFailed;
        address += chunk;
        left -= chunk;
    }

    // The first pregap: P set, the relative time counting down to the track.
    std::int32_t remaining = kPregapBlocks;
    std::int32_t absolute = 0;
    for (address = -kPregapBlocks; address < 0; address += kPregapChunk) {
        std::memset(buffer, 0, std::size_t(kPregapChunk) * kRawBlockBytes);
        for (std::int32_t k = 0; k < kPregapChunk; ++k) {
            std::uint8_t* block = buffer + std::size_t(k) * kRawBlockBytes;
            device_.encodeSector(&first, address + k, block);
            std::uint8_t* q = block + kSectorBytes;
            q[0] = controlAdr(first);
            q[1] = 0x01;
            putBcdMsf(q + 3, FramesToMsf(remaining--));
            putBcdMsf(q + 7, FramesToMsf(absolute++));
            q[15] = 0x80;
        }
        if (writeBlocks(static_cast<std::uint32_t>(address), kPregapChunk, kRawBlockBytes) != 0)
            return Outcome::WriteFailed;
        DriveTrace("BlockCount: %d\n Zaehler: %d\n, Adresse: %d ", kPregapChunk, remaining, address);
    }
    rawMode_ = true;
    return Outcome::Done;
}

bool RawDaoWriter::end(const TrackList* tracks)
{
    if (!tracks || tracks->count <= 0)
        tracks = &daoTracks_;
    rawMode_ = false;
    if (tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    const TrackEntry& last = tracks->entries[tracks->count - 1];
    std::int32_t address = MsfToLba(last.start) + MsfToBlocks(last.length) + 150;
    std::int32_t relative = address - MsfToBlocks(last.start);
    std::uint8_t* buffer = device_.getTransferBuffer();
    auto run = [&](std::int32_t chunks, std::uint8_t tno) {
        for (std::int32_t c = 0; c < chunks; ++c) {
            const std::int32_t from = address;
            std::memset(buffer, 0, std::size_t(kEndChunk) * kRawBlockBytes);
            for (std::int32_t k = 0; k < kEndChunk; ++k) {
                std::uint8_t* block = buffer + std::size_t(k) * kRawBlockBytes;
                device_.encodeSector(&last, address, block);
                std::uint8_t* q = block + kSectorBytes;
                q[0] = controlAdr(last);
                q[1] = tno;
                q[2] = 1;
                putBcdMsf(q + 3, FramesToMsf(relative++));
                putBcdMsf(q + 7, LbaToMsf(address++));
            }
            const Msf r = FramesToMsf(relative), a = LbaToMsf(address);
            DriveTrace("msf:%d:%d:%d    amsf:%d:%d:%d", r.m, r.s, r.f, a.m, a.s, a.f);
            if (sendWrite10(static_cast<std::uint32_t>(from), kEndChunk, kEndChunk * kRawBlockBytes) != 0)
                return false;
        }
        return true;
    };
    if (!run(kPostgapChunks, BinToBcd(static_cast<std::uint8_t>(tracks->count))))
        return false;
    relative = 0;
    const Msf r = FramesToMsf(relative), a = LbaToMsf(address);
    DriveTrace("msf:%d:%d:%d    amsf:%d:%d:%d", r.m, r.s, r.f, a.m, a.s, a.f);
    if (!run(kLeadOutChunks, 0xAA))
        return false;
    const std::uint8_t sync[10] = {0x35, 0};
    return device_.executeCdb(10, sync, 0, kNone) == 0;
}

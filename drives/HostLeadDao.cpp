#include "drives/HostLeadDao.h"

#include <cstring>

#include "device/DeviceConversions.h"
#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kEntryBytes = 20;

void putBcdMsf(std::uint8_t* at, const Msf& m)
{
    at[0] = BinToBcd(m.m);
    at[1] = BinToBcd(m.s);
    at[2] = BinToBcd(m.f);
}

// The time of a block: the lead-in, before -150, counts back from 100 minutes (-151 is
// 99:59:74), as the disc's own lead-in does.
Msf blockTime(std::int32_t lba)
{
    constexpr std::int32_t kFramesIn100Minutes = 100 * 60 * 75;
    const std::int32_t frames = lba + 150;
    return FramesToMsf(frames < 0 ? frames + kFramesIn100Minutes : frames);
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

std::int32_t HostLeadDao::endOf(const TrackEntry& track)
{
    return MsfToLba(track.start) + MsfToBlocks(track.length) + 150;
}

bool HostLeadDao::readLeadLengths(std::uint32_t* leadIn, std::uint32_t* leadOut)
{
    std::uint8_t cdb[12] = {0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0};
    if (device_.executeCdb(form_.cdbLength, cdb, 4, kIn) != 0) {
        *leadIn = *leadOut = 0;
        return false;
    }
    const std::uint8_t* r = device_.getTransferBuffer();
    *leadIn = Be16(r);
    *leadOut = Be16(r + 2);
    return true;
}

bool HostLeadDao::sendLayout(const TrackList& tracks)
{
    const int n = tracks.count;
    std::uint8_t* b = device_.getTransferBuffer();
    std::memset(b, 0, kEntryBytes * n);
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks.entries[i];
        const std::int32_t first = MsfToLba(t.start) + form_.layoutBase;
        std::uint8_t* e = b + kEntryBytes * i;
        e[1] = kEntryBytes;
        e[2] = t.mode == 15 ? form_.audioType : 4;
        PutBe32(e + 12, static_cast<std::uint32_t>(first));
        PutBe32(e + 16, static_cast<std::uint32_t>(first + MsfToBlocks(t.length)));
    }
    const std::uint8_t mode = form_.rawDiscMode ? static_cast<std::uint8_t>(tracks.discMode) : discModeCode(tracks.discMode);
    std::uint8_t cdb[12] = {0xED, 0, 0, 0, 0, 0, mode, 0, static_cast<std::uint8_t>(kEntryBytes * n), 0};
    return device_.executeCdb(form_.cdbLength, cdb, kEntryBytes * n, kOut) == 0;
}

HostLeadDao::Outcome HostLeadDao::writeLeadInAndPregap(const TrackEntry& first, std::uint32_t leadIn)
{
    const bool audio = first.mode == 15;
    const std::int32_t piece = form_.leadInPiece;
    std::uint8_t* b = device_.getTransferBuffer();
    std::memset(b, 0, std::size_t(piece) * kBlockBytes);
    if (!audio)
        for (std::int32_t k = 0; k < piece; ++k) {
            putSync(b + k * kBlockBytes);
            b[k * kBlockBytes + 15] = static_cast<std::uint8_t>(first.mode);
        }
    std::int32_t a = -150 - static_cast<std::int32_t>(leadIn);
    std::int32_t remaining = static_cast<std::int32_t>(leadIn);
    for (; a < -150; a += piece, remaining -= piece) {
        for (std::int32_t k = 0; k < piece; ++k)
            putBcdMsf(b + k * kBlockBytes + 12, blockTime(a + k));
        if (form_.traceLeadIn)
            DriveTrace(" Adr: %ld", static_cast<long>(a));
        const std::int32_t n = a < -150 - piece ? piece : remaining;
        if (device_.writeBlocks(form_.leadInAtZero ? 0 : static_cast<std::uint32_t>(a), n, 1, kBlockBytes) != 0)
            return Outcome::WriteFailed;
    }
    if (audio)
        std::memset(b, 0, std::size_t(form_.pregapPiece) * kBlockBytes);
    for (a = -150; a < 0; a += form_.pregapPiece) {
        if (!audio) {
            putSync(b);
            b[15] = static_cast<std::uint8_t>(first.mode);
            b[18] = b[22] = 0x20;
            b[2348] = 0x3F, b[2349] = 0x13, b[2350] = 0xB0, b[2351] = 0xBE;
            putBcdMsf(b + 12, LbaToMsf(a));
        }
        if (device_.writeBlocks(static_cast<std::uint32_t>(a), form_.pregapPiece, 1, kBlockBytes) != 0)
            return Outcome::WriteFailed;
    }
    return Outcome::Done;
}

HostLeadDao::Outcome HostLeadDao::writeLeadOut(const TrackList& tracks, std::uint32_t length, std::int32_t piece)
{
    std::memset(device_.getTransferBuffer(), 0, std::size_t(piece) * kBlockBytes);
    const std::int32_t from = endOf(tracks.entries[tracks.count - 1]);
    for (std::uint32_t i = 0; i < length; i += static_cast<std::uint32_t>(piece)) {
        const std::int32_t n = length - i < std::uint32_t(piece) ? static_cast<std::int32_t>(length - i) : piece;
        if (device_.writeBlocks(static_cast<std::uint32_t>(from) + i, n, 1, kBlockBytes) != 0)
            return Outcome::WriteFailed;
    }
    return Outcome::Done;
}

bool HostLeadDao::startWriting(const TrackEntry& first, std::uint32_t leadIn)
{
    if (writeLeadInAndPregap(first, leadIn) == Outcome::Done)
        return true;
    device_.closeKeepingError();
    return false;
}

bool HostLeadDao::finish(const TrackList* tracks, std::uint32_t leadOut, std::int32_t piece)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    DriveTrace("write leadout %li", static_cast<long>(leadOut));
    if (writeLeadOut(*tracks, leadOut, piece) != Outcome::Done) {
        device_.closeKeepingError();
        return false;
    }
    DriveTrace("Flush Cache");
    const std::uint8_t sync[10] = {0x35, 0};
    return device_.executeCdb(10, sync, 0, kNone) == 0;
}

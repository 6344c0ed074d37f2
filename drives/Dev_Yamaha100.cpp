/*
 * Drives the recorder with a mix of standard SCSI commands and vendor ones from 0xD8 and the 0xE0
 * range. Mode data, cue sheets and blocks share one transfer buffer, so the order of calls
 * matters: setWriteParameters edits the bytes getWriteParameters has just left there, and
 * prepareDao sends its cue sheet before clearing the buffer for the pregap. A disc at once runs
 * from prepareDao through writeBlocks to endDao, which flushes the cache. Failures are left in
 * lastStatus_ and senseData_.
 */
#include "drives/Dev_Yamaha100.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
// 4 bytes of header, 8 of block descriptor and a page of 2 + 6 bytes.
constexpr std::uint32_t kDaoSelectBytes = 20;
constexpr std::uint32_t kAllPagesBytes = 255;
// Long enough to take in bytes 71 and 75, which setWriteParameters changes.
constexpr std::uint32_t kParametersSelectBytes = 80;
constexpr std::int32_t kPregapPiece = 10;
constexpr std::int32_t kRawBlockBytes = 2352;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

// Two decimal digits in one byte, so v must lie in 0 to 99: 74 becomes 0x74, and FromBcd(0x74)
// gives 74 again.
std::uint8_t Bcd(int v) { return static_cast<std::uint8_t>((v / 10) << 4 | (v % 10)); }
int FromBcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }

// The lead-in's form by the list's disc mode.
std::uint8_t LeadInForm(std::uint16_t discMode)
{
    switch (discMode) {
    case 1:
    case 2: return 2;
    case 3: return 5;
    case 4: return 4;
    default: return 0;
    }
}

struct TrackCode {
    std::uint8_t control;
    std::uint8_t form;
    std::uint8_t scms;
};

// The high half of control is 4 for a data track and 0 for audio. Modes 2 and 3 share a form that
// follows the disc mode: 0x04 on a disc of mode 4, else 0x05. A mode not named here is coded as
// audio.
TrackCode CodeOf(std::int16_t mode, std::uint16_t discMode)
{
    if (mode == 1)
        return {0x41, 0x02, 0x03};
    if (mode == 2 || mode == 3)
        return {0x41, static_cast<std::uint8_t>(discMode == 4 ? 0x04 : 0x05), 0x03};
    return {0x01, 0x00, 0x00};
}

// Fills one 8-byte cue sheet entry; the track number must come in BCD already, while the time is
// converted here.
void PutEntry(std::uint8_t* e, std::uint8_t control, std::uint8_t tno, std::uint8_t index, std::uint8_t form,
              std::uint8_t scms, const Msf& at)
{
    e[0] = control;
    e[1] = tno;
    e[2] = index;
    e[3] = form;
    e[4] = scms;
    e[5] = Bcd(at.m);
    e[6] = Bcd(at.s);
    e[7] = Bcd(at.f);
}

} // namespace

const std::uint32_t* Dev_Yamaha100::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::uint16_t Dev_Yamaha100::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    // Multiplied in 64 bits, so a huge count can't wrap to a small size and pass.
    if (std::uint64_t(count) * kRawBlockBytes > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[12] = {0xD8, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count);
    // Sense key 1 is a recovered error: the drive corrected the read and delivered the data, so it
    // counts as success.
    if (executeCdb(12, cdb, count * kRawBlockBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

bool Dev_Yamaha100::canLoadTray() { return false; }

// Asks for all pages at once (0x3F) and picks fields at fixed offsets in the answer. On success
// the answer stays in the transfer buffer, which setWriteParameters relies on.
std::int32_t Dev_Yamaha100::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x3F, 0, kAllPagesBytes, 0};
    std::uint16_t status = executeCdb(6, cdb, kAllPagesBytes, kIn);
    // Sense key 6 is a unit attention. Both the local and the member status are cleared, so a
    // later look at lastStatus_ agrees with the return value.
    if (status != 0 && (senseData_[2] & 0x0F) == 6)
        status = lastStatus_ = 0;
    if (status != 0)
        return status;
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    // The high half of byte 71 is a signed speed code and the low half the test write setting:
    // 0x21 gives speed 2 with test write, 0xF0 gives speed -1 without.
    out->speedCode = static_cast<std::int16_t>(static_cast<std::int8_t>(r[71]) >> 4);
    out->testWrite = (r[71] & 0x0F) != 0;
    out->blockLength = static_cast<std::uint16_t>(Be16(r + 10));
    out->mediumFlags[0] = r[75] == 4;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    out->mediumFlags[3] = b >> 5 & 1;
    out->mediumFlags[4] = b >> 6 & 1;
    // The two low bits are read as signed: 2 becomes -2 and 3 becomes -1.
    const int low = b & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = 2;
    return 0;
}

std::int32_t Dev_Yamaha100::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    // The values in current go unused; the call is made for the mode data it leaves in the buffer.
    // Bytes not changed below go back as the drive reported them, so no other command may come
    // between.
    WriteParameters current{};
    if (const std::int32_t status = getWriteParameters(0, &current); status != 0)
        return status;
    std::uint8_t* list = transferBuffer_;
    // This byte holds the data length when sensing and is reserved when selecting, so it must be
    // zeroed.
    list[0] = 0;
    // Packs the two halves as getWriteParameters splits them: speed -1 without test write becomes
    // 0xF0.
    list[71] = static_cast<std::uint8_t>((in->speedCode & 0x0F) << 4 | (in->testWrite & 0x0F));
    PutBe24(list + 9, in->blockLength);
    list[75] = in->mediumFlags[0];
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kParametersSelectBytes, 0};
    return executeCdb(6, cdb, kParametersSelectBytes, kOut);
}

std::int32_t Dev_Yamaha100::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0xE5, 0, 0, 0, 0, track, 0, 0, sizeof(TocEntryRecord), 0};
    // The record is copied on success only, so a failed read leaves the previous entry in
    // trackRecord_.
    if (executeCdb(10, cdb, sizeof(TocEntryRecord), kIn) == 0)
        std::memcpy(&trackRecord_, transferBuffer_, sizeof trackRecord_);
    return lastStatus_;
}

std::int32_t Dev_Yamaha100::getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t c, std::int32_t)
{
    const std::uint8_t cdb[10] = {0xE2, 0, 0, static_cast<std::uint8_t>(kind | mode), 0, 0, 0,
                                  static_cast<std::uint8_t>(c), 6, 0};
    if (executeCdb(10, cdb, 6, kIn) != 0)
        return -1;
    // The address starts at byte 1 of the 6-byte answer, highest byte first.
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 1));
}

std::int32_t Dev_Yamaha100::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t byte9,
                                       std::uint8_t extra, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t)
{
    // Mode 3 is sent as 2, then the bits are merged: mode 3 with kind 4 and extra 0 gives 6.
    const std::uint8_t code = static_cast<std::uint8_t>((mode == 3 ? 2 : mode) | kind | extra);
    const std::uint8_t cdb[10] = {0xE6, 0, 0, 0, 0, 0, code, 0, 0, byte9};
    return executeCdb(10, cdb, 0, kOut);
}

std::int32_t Dev_Yamaha100::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    // Read as unsigned, and the size is checked in 64 bits, so neither a sign nor an overflow can
    // slip past the limit.
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * stride;
    // Sense key 9 is the drive asking for the same command again; it gives up in time.
    std::uint32_t waited = 0;
    // The sense key is looked at only after a failure, so old sense data can't cause a repeat.
    // Other errors end the loop at once.
    while (executeCdb(10, cdb, bytes, kOut) != 0 && (senseData_[2] & 0x0F) == 9) {
        // waited adds up the sleeps, not the time spent in the commands. On giving up, lastStatus_
        // still holds the failed write's status, so the caller sees the failure.
        if (waited >= kBusyLimitMs) {
            setError("The recorder kept asking for the write at %li to be repeated",
                     static_cast<long>(static_cast<std::int32_t>(lba)));
            break;
        }
        tavu::win32::sleep(kBusyRetryMs);
        waited += kBusyRetryMs;
    }
    return lastStatus_;
}

std::int32_t Dev_Yamaha100::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                       std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Yamaha100::fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t)
{
    // Byte 8 merges b with 8 when c is set: b = 1 and c = 1 give 9.
    const std::uint8_t cdb[10] = {0xE9, a, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>((c ? 8 : 0) | b), 0};
    executeCdb(10, cdb, 0, kNone);
    // Waiting applies to a = 1 alone, and is skipped when the unit is ready at once.
    if (a == 1 && testUnitReady() != 0)
        waitUntilReady(20000);
    return lastStatus_;
}

bool Dev_Yamaha100::queryFlag67() { return true; }

bool Dev_Yamaha100::supportsDao() { return true; }

bool Dev_Yamaha100::prepareDao(TrackList* tracks, std::uint32_t)
{
    const int n = tracks->count;
    // Checked before anything is sent, as the code below reads the first and last entries.
    if (n < 1 || n > kMaxDaoTracks) {
        setError("A disc-at-once list of %d tracks cannot be written", n);
        return false;
    }
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, kDaoSelectBytes);
    list[3] = 8;
    // The select sets 2048-byte blocks in the descriptor, then page 0x32 from byte 12 with 6 bytes
    // of body.
    PutBe24(list + 9, 2048);
    list[12] = 0x32;
    list[13] = 6;
    list[15] = 4;
    const std::uint8_t select[6] = {0x15, 0x10, 0, 0, kDaoSelectBytes, 0};
    if (executeCdb(6, select, kDaoSelectBytes, kOut) != 0)
        return false;

    // Starts are first blocks: block b sits at LbaToMsf(b) on the disc.
    const std::uint16_t discMode = tracks->discMode;
    const bool audioFirst = tracks->entries[0].mode == 15;
    const std::uint8_t leadControl = audioFirst ? 0x01 : 0x41;
    // Two entries for each track plus lead-in and lead-out: one track takes 4 entries, 32 bytes.
    const std::size_t sheetBytes = std::size_t(8) * (2 * n + 2);
    std::uint8_t* sheet = transferBuffer_;
    std::memset(sheet, 0, sheetBytes);
    // The lead-in entry keeps track, index and time at zero from the clearing above.
    sheet[0] = leadControl;
    sheet[3] = LeadInForm(discMode);
    std::uint8_t* e = sheet + 8;
    for (int i = 0; i < n; ++i, e += 16) {
        const TrackEntry& t = tracks->entries[i];
        const std::int32_t first = MsfToLba(t.start) + 150;
        const TrackCode code = CodeOf(t.mode, discMode);
        const std::uint8_t tno = Bcd(i + 1);
        // Index 0 marks the start of the pregap and index 1 the first block. For a first block of
        // 0 with a pregap of 150 these are 00:00:00 and 00:02:00.
        PutEntry(e, code.control, tno, 0, code.form, code.scms, LbaToMsf(first - MsfToBlocks(t.pregap)));
        PutEntry(e + 8, code.control, tno, 1, code.form, code.scms, LbaToMsf(first));
    }
    const TrackEntry& last = tracks->entries[n - 1];
    // Track number 0xAA is the lead-out, placed right behind the last track's final block.
    PutEntry(e, leadControl, 0xAA, 0x01, 0, 0, LbaToMsf(MsfToLba(last.start) + 150 + MsfToBlocks(last.length)));
    DriveTrace("Dev_Yamaha100 :: PrepareDAO");
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (std::size_t at = 0; at < sheetBytes; at += 8) {
        const std::uint8_t* r = sheet + at;
        // Turns the BCD time back into a block address for the trace: 00:02:00 is 150 - 150 = 0.
        const long lba = (FromBcd(r[5]) * 60 + FromBcd(r[6])) * 75 + FromBcd(r[7]) - 150;
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                   r[7], lba);
    }
    std::uint8_t cue[10] = {0xEA, 0};
    PutBe16(cue + 7, static_cast<std::uint32_t>(sheetBytes));
    if (executeCdb(10, cue, static_cast<std::uint32_t>(sheetBytes), kOut) != 0)
        return false;
    // Here 0xE6 goes out with its parameters zero, unlike in writeTrack, and only once the drive
    // has taken the cue sheet.
    const std::uint8_t start[10] = {0xE6, 0};
    if (executeCdb(10, start, 0, kNone) != 0)
        return false;

    // The first pregap, from -150 up to the first track's first block.
    const std::int32_t end = MsfToLba(tracks->entries[0].start) + 150;
    // The sheet has been sent by now, so its buffer can be reused for zeros.
    std::memset(transferBuffer_, 0, std::size_t(kPregapPiece) * kRawBlockBytes);
    for (std::int32_t at = -150; at < end; at += kPregapPiece) {
        // The last piece is cut to fit: with end = 4, fifteen pieces of 10 reach block 0 and a
        // piece of 4 follows.
        const std::int32_t blocks = end - at < kPregapPiece ? end - at : kPregapPiece;
        if (writeBlocks(static_cast<std::uint32_t>(at), blocks, 0, kRawBlockBytes) != 0)
            return false;
    }
    return true;
}

bool Dev_Yamaha100::endDao(TrackList*)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    // A refused flush makes the whole disc at once count as failed.
    return executeCdb(10, cdb, 0, kNone) == 0;
}

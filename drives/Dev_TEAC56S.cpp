/*
 * Builds SCSI commands and mode pages for a recorder whose data passes through one transfer
 * buffer, so a result has to be picked out before the next command refills it. For a track,
 * writeTrack selects the write page, writeBlocks sends the data, closeTrack flushes the cache and
 * fixation closes the session. For a disc at once, prepareDao selects the page, sends the cue
 * sheet and writes the first pregap, and endDao flushes. Outcomes stay in lastStatus_, with the
 * sense data of a refusal in senseData_.
 */
#include "drives/Dev_TEAC56S.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/Dev_Generic_CRD_BP4.h"
#include "drives/MmcCueSheet.h"
#include "drives/MmcFreeBlocks.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
// 4 bytes of header and 8 of block descriptor before a page of the 6-byte mode commands.
constexpr std::uint32_t kPageAt = 12;
// 68 is the 12 bytes before the page, its 2-byte head and 54 bytes of body; 16 is 12 + 2 + 2; 64
// is an 8-byte header with no descriptor, then 2 + 54.
constexpr std::uint32_t kPage05ListBytes = 68;
constexpr std::uint32_t kPage31ListBytes = 16;
constexpr std::uint32_t kDaoListBytes = 64;
// A page 05 of 0x36 bytes fills both the 68-byte list of the 6-byte form and the 64-byte list
// of the 10-byte one.
constexpr std::uint8_t kPage05Length = 0x36;
constexpr std::uint32_t kTrackInfoBytes = 28;
constexpr std::uint32_t kRawBlockBytes = 2352;
// 15 runs of 10 blocks make 150 blocks, two seconds at 75 blocks a second.
constexpr std::int32_t kPregapRuns = 15;
constexpr std::int32_t kPregapRunBlocks = 10;
constexpr std::uint16_t kTrackPauseBlocks = 150;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 0};

bool UnitAttention(const std::uint8_t* sense) { return (sense[2] & 0x0F) == 6; }

// A block length outside these three gives density 0, the default. The track mode matters for
// 2048-byte blocks alone.
std::uint8_t DensityOf(std::uint32_t blockLength, std::int16_t trackMode)
{
    switch (blockLength) {
    case 2048: return trackMode == 2 ? 0x81 : 0x01;
    case 2324: return 0x82;
    case 2352: return 0x04;
    default: return 0;
    }
}

// Counterpart of the speed reading in getWriteParameters: code 6 is sent as 3, and 3 reads back as
// 6. A code without a case, such as 4, is sent as 0xFF.
std::uint8_t SpeedByteOf(std::int16_t code)
{
    switch (code) {
    case 0:
    case 1:
    case 2: return static_cast<std::uint8_t>(code);
    case 6: return 3;
    default: return 0xFF;
    }
}

} // namespace

const std::uint32_t* Dev_TEAC56S::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    // The lists end with a zero, so a zero in front means an empty list.
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

std::int32_t Dev_TEAC56S::getFreeBlocks() { return MmcFreeBlocks(*this); }
bool Dev_TEAC56S::queryFlag46() { return true; }

std::int32_t Dev_TEAC56S::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t page05[6] = {0x1A, 0, 0x05, 0, kPage05ListBytes, 0};
    executeCdb(6, page05, kPage05ListBytes, kIn);
    DriveTrace("Dev_TEAC56S :: GetConfig 1 retval: %d\n", lastStatus_);
    // The status is cleared in the member itself because later returns hand out lastStatus_.
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    // r points into the transfer buffer, not at a copy: after the second MODE SENSE it shows page
    // 0x31, so the fields of page 05 must be stored before that command.
    const std::uint8_t* r = transferBuffer_;
    const std::uint8_t b = r[1];
    out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
    out->mediumFlags[0] = 0;
    out->mediumFlags[1] = b >> 7 & 1;
    out->mediumFlags[2] = b >> 2 & 1;
    // Bit 5 is stored inverted, unlike its neighbours: a set bit gives 0.
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (b >> 5 & 1));
    out->mediumFlags[4] = b >> 6 & 1;
    const int low = b & 3;
    // Reads the two low bits as a signed number: 0, 1, 2, 3 become 0, 1, -2, -1.
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->testWrite = r[kPageAt + 2] >> 4 & 1;
    out->underrunProtection = 0;
    // The pause comes from the last setWriteParameters call, not from the drive.
    out->pauseSeconds = lastPauseSeconds_;

    const std::uint8_t page31[6] = {0x1A, 0, 0x31, 0, kPage31ListBytes, 0};
    executeCdb(6, page31, kPage31ListBytes, kIn);
    DriveTrace("Dev_TEAC56S :: GetConfig 2 retval: %d\n", lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    const std::uint8_t speed = r[kPageAt + 2];
    out->speedCode = static_cast<std::int16_t>(speed <= 2 ? speed : 6);
    return lastStatus_;
}

// Clearing first leaves zero in every field the caller does not set. The returned pointer lies
// inside the transfer buffer, so the page must be filled and selected before another command uses
// it.
std::uint8_t* Dev_TEAC56S::descriptorList(std::uint8_t density, std::uint32_t blockLength, std::uint32_t bytes)
{
    std::memset(transferBuffer_, 0, bytes);
    transferBuffer_[3] = 8;
    transferBuffer_[4] = density;
    PutBe24(transferBuffer_ + 9, blockLength);
    return transferBuffer_ + kPageAt;
}

std::uint16_t Dev_TEAC56S::selectList(std::uint32_t bytes)
{
    // 0x10 marks the list as standard page format. The length has a single byte here, so a list
    // can't exceed 255 bytes.
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, static_cast<std::uint8_t>(bytes), 0};
    return executeCdb(6, cdb, bytes, kOut);
}

std::int32_t Dev_TEAC56S::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t density = DensityOf(in->blockLength, in->trackMode);
    std::uint8_t* page = descriptorList(density, in->blockLength, kPage31ListBytes);
    page[0] = 0x31;
    page[1] = 2;
    page[2] = SpeedByteOf(in->speedCode);
    selectList(kPage31ListBytes);

    page = descriptorList(density, in->blockLength, kPage05ListBytes);
    page[0] = 0x05;
    page[1] = kPage05Length;
    // Write type 1 is track at once, and 0x10 is the test write bit: a test run gives 0x11.
    page[2] = static_cast<std::uint8_t>(1 | (in->testWrite ? 0x10 : 0));
    // The pause is counted in blocks, 75 to the second: 2 seconds become 150.
    PutBe16(page + 14, std::uint32_t(in->pauseSeconds) * 75);
    return selectList(kPage05ListBytes);
}

std::uint16_t Dev_TEAC56S::readIncompleteTrack()
{
    // Address type 1 with track number 0xFF asks for the incomplete track, the one still open for
    // writing.
    const std::uint8_t cdb[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, kTrackInfoBytes, 0};
    return executeCdb(10, cdb, kTrackInfoBytes, kIn);
}

std::uint16_t Dev_TEAC56S::synchronizeCache()
{
    // Address and length zero cover the whole cache.
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_TEAC56S::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    // While tracks are counted the kept address answers, and the drive isn't asked.
    if (trackCount_ != 0)
        return static_cast<std::int32_t>(keptAddress_);
    if (readIncompleteTrack() != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 12));
}

std::int32_t Dev_TEAC56S::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                     std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t leaveOpen)
{
    DriveTrace("Dev_TEAC56S :: WriteTrack 1\n");
    rezeroUnit();
    WriteParameters params{};
    // Fetched for the test write setting, which the new page must carry over, since the select
    // below replaces the whole page.
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    // Kind 4 takes raw blocks whatever the data form; otherwise form 3 takes 2324 bytes and the
    // rest 2048.
    const std::uint32_t blockLength = kind == 4 ? 2352 : dataForm == 3 ? 2324 : 2048;
    std::uint8_t* page = descriptorList(0, blockLength, kPage05ListBytes);
    page[0] = 0x05;
    page[1] = kPage05Length;
    page[2] = static_cast<std::uint8_t>(1 | (params.testWrite ? 0x10 : 0));
    PutBe16(page + 14, kTrackPauseBlocks);
    Dev_Generic_CRD_BP4::fillTrackPage(page, kind, dataForm, track, leaveOpen);
    // A refused track page would leave the track to be written with another's block type.
    if (selectList(kPage05ListBytes) != 0)
        return lastStatus_;
    // Has to follow the select, and its status becomes the method's result. The loop traces the
    // four bytes of the next writable address, highest first.
    readIncompleteTrack();
    for (int i = 12; i < 16; ++i)
        DriveTrace("Dev_TEAC56S :: WriteTrack NextAdr: %d\n", transferBuffer_[i]);
    return lastStatus_;
}

std::int32_t Dev_TEAC56S::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    // Taken as unsigned, so the 16-bit size can't turn negative. The product below is formed in 64
    // bits so that a large count can't wrap past the check.
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        // 65535 stands for a refusal made here, before any command was sent.
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

std::int32_t Dev_TEAC56S::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                     std::uint8_t)
{
    synchronizeCache();
    return 0;
}

std::int32_t Dev_TEAC56S::fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track)
{
    // Function 2 in byte 2 closes the session. The command's success isn't the end of it: the
    // method returns 0 once the unit also reports ready.
    const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0, 0, track};
    if (executeCdb(10, cdb, 0, kNone) != 0)
        return lastStatus_;
    return waitUntilReady(Dev_Generic_CRD_BP4::kFixationPollMs) ? 0 : lastStatus_;
}

// The steps share the transfer buffer in turn: parameters, page, track information, cue sheet,
// zero blocks. Each must be sent or read before the next overwrites it, and a failing step ends
// the method with false.
bool Dev_TEAC56S::prepareDao(TrackList* tracks, std::uint32_t)
{
    DriveTrace("Dev_TEAC56S :: PrepareDAO\n");
    if (!tracks || tracks->count <= 0)
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    DriveTrace("Speed: %d\n", params.speedCode);
    std::memset(transferBuffer_, 0, kDaoListBytes);
    // The 10-byte form has an 8-byte header, and no block descriptor is sent, so the page starts
    // at 8 instead of 12.
    std::uint8_t* page = transferBuffer_ + 8;
    page[0] = 0x05;
    page[1] = kPage05Length;
    // Write type 2 is session at once.
    page[2] = static_cast<std::uint8_t>(2 | (params.testWrite ? 0x10 : 0));
    const std::uint16_t mode = tracks->discMode;
    // The session format: 0x20 for CD-ROM XA, 0x10 for CD-I, 0 for audio or plain data.
    page[8] = mode == 2 || mode == 3 ? 0x20 : mode == 4 ? 0x10 : 0x00;
    const std::uint8_t select[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kDaoListBytes, 0};
    if (executeCdb(10, select, kDaoListBytes, kOut) != 0)
        return false;
    tavu::win32::sleep(Dev_Generic_CRD_BP4::kDaoPageSettleMs);
    if (readIncompleteTrack() != 0)
        return false;

    const std::uint32_t entries = BuildMmcCueSheet(*tracks, transferBuffer_, "Dev_TEAC56S");
    // No command has failed at this point, so the error text and status are set by hand.
    if (entries == 0) {
        setError("A disc-at-once list of %d tracks cannot be written", tracks->count);
        lastStatus_ = 65535;
        return false;
    }
    std::uint8_t cue[10] = {0x5D, 0};
    // A cue sheet entry has 8 bytes, and the command wants the length in bytes: 4 entries give 32.
    PutBe24(cue + 6, entries * 8);
    if (executeCdb(10, cue, entries * 8, kOut) != 0)
        return false;
    tavu::win32::sleep(Dev_Generic_CRD_BP4::kCueSheetSettleMs);

    const TrackEntry& first = tracks->entries[0];
    // With a first block of 0 and a pregap of 150, writing starts at -150 and the 15 runs end at
    // -1. Negative addresses travel in two's complement, -150 as 0xFFFFFF6A.
    std::int32_t at = MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap);
    // Cleared once for the whole loop, because the runs send the same zeros.
    std::memset(transferBuffer_, 0, std::size_t(kPregapRunBlocks) * kRawBlockBytes);
    for (std::int32_t run = 0; run < kPregapRuns; ++run, at += kPregapRunBlocks)
        if (writeBlocks(static_cast<std::uint32_t>(at), kPregapRunBlocks, 0, kRawBlockBytes) != 0)
            return false;
    DriveTrace("PrepareDAO: END\n");
    return true;
}

bool Dev_TEAC56S::endDao(TrackList*)
{
    // The drive writes what it holds and the lead-out on this command: a refusal is a failed write.
    return synchronizeCache() == 0;
}

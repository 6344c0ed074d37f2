#include "drives/Dev_Generic_CRD_BP4.h"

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
constexpr std::uint32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kSubChannelBlockBytes = 2368;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kPage05Bytes = 68;
constexpr std::uint32_t kPage2ABytes = 38;
constexpr std::uint32_t kTrackInfoBytes = 28;
constexpr std::uint32_t kDiscInfoBytes = 32;
constexpr std::int32_t kPregapRuns = 15;
constexpr std::int32_t kPregapRunBlocks = 10;
constexpr std::uint16_t kDefaultPauseBlocks = 150;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 0};

bool UnitAttention(const std::uint8_t* sense) { return (sense[2] & 0x0F) == 6; }

} // namespace

Dev_Generic_CRD_BP4::Dev_Generic_CRD_BP4(ScsiManager* manager) : ScsiDevice(manager) {}
Dev_Generic_CRD_BP4::~Dev_Generic_CRD_BP4() = default;

const char* Dev_Generic_CRD_BP4::traceName() const { return "Dev_Generic_CRD_BP4"; }
const std::uint32_t* Dev_Generic_CRD_BP4::defaultSpeeds() const { return kDefaultSpeeds; }
MmcCueSheetForm Dev_Generic_CRD_BP4::cueSheetForm() const { return {}; }
bool Dev_Generic_CRD_BP4::writesFirstPregap() const { return true; }
bool Dev_Generic_CRD_BP4::beforeDaoParameters() { return true; }
bool Dev_Generic_CRD_BP4::afterDaoPage(const WriteParameters&) { return true; }

std::uint32_t Dev_Generic_CRD_BP4::pauseBlocks(const WriteParameters& params) const
{
    // The pause is kept in seconds, the page carries blocks.
    return params.pauseSeconds ? std::uint32_t(params.pauseSeconds) * 75 : kDefaultPauseBlocks;
}

std::uint16_t Dev_Generic_CRD_BP4::beforeTrackPage() { return rezeroUnit() ? 0 : lastStatus_; }

std::uint16_t Dev_Generic_CRD_BP4::afterTrackPage(const WriteParameters&)
{
    readIncompleteTrack();
    for (int i = 12; i < 16; ++i)
        DriveTrace("%s :: WriteTrack NextAdr: %d\n", traceName(), transferBuffer_[i]);
    return lastStatus_;
}

const std::uint32_t* Dev_Generic_CRD_BP4::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? defaultSpeeds() : listed;
}

bool Dev_Generic_CRD_BP4::setSpeed(std::uint32_t speed)
{
    const std::uint32_t read = speed == 99 ? 0xFFFF : (speed * 177) & 0xFFFF;
    const std::uint32_t write = speed == 99 ? 708 : read;
    std::uint8_t cdb[12] = {0xBB, 0};
    PutBe16(cdb + 2, read);
    PutBe16(cdb + 4, write);
    return executeCdb(12, cdb, 0, kNone) == 0;
}

std::uint16_t Dev_Generic_CRD_BP4::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags)
{
    const std::uint32_t blocks = count & 0xFFFF;
    const std::uint32_t stride = flags ? kSubChannelBlockBytes : kRawBlockBytes;
    if (std::uint64_t(blocks) * stride > kTransferBufferBytes) {
        setError("%u blocks of %u bytes do not fit the transfer buffer", blocks, stride);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[12] = {0xBE, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, blocks);
    cdb[9] = 0x10;
    if (executeCdb(12, cdb, blocks * stride, kIn) != 0 && ((senseData_[2] & 0x0F) == 1 || senseData_[12] == 0xD7))
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_Generic_CRD_BP4::getFreeBlocks() { return freeBlocks(true); }

std::int32_t Dev_Generic_CRD_BP4::freeBlocks(bool traceBytes)
{
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, kDiscInfoBytes, 0};
    if (executeCdb(10, cdb, kDiscInfoBytes, kIn) != 0)
        return 0;
    const std::uint8_t status = transferBuffer_[2] & 3;
    if (status != 0 && status != 1)
        return 0;
    for (std::uint32_t i = 0; traceBytes && i < kDiscInfoBytes; ++i)
        DriveTrace("%d: %02x\n", static_cast<int>(i), transferBuffer_[i]);
    const std::int32_t leadOut = MsfToLba(Msf(transferBuffer_[21], transferBuffer_[22], transferBuffer_[23]));
    const std::int32_t next = getNextWritableAddress(0, 0, 0, 0);
    // Without a next writable address there is nothing to count from.
    if (lastStatus_ != 0 || next < 0)
        return 0;
    const std::int32_t free = leadOut - next;
    return free < 0 ? 0 : free;
}

std::int32_t Dev_Generic_CRD_BP4::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const char* name = traceName();
    const std::uint8_t page05[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, kPage05Bytes, 0};
    executeCdb(10, page05, kPage05Bytes, kIn);
    DriveTrace("%s :: GetConfig 1 retval: %d\n", name, lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    // Header (8), block descriptor (8), page 05 from byte 16.
    const std::uint8_t* r = transferBuffer_;
    out->blockLength = static_cast<std::uint16_t>(r[14] << 8 | r[15]);
    out->testWrite = r[18] >> 4 & 1;
    out->underrunProtection = r[18] >> 6 & 1;
    out->pauseSeconds = lastPauseSeconds_;

    const std::uint8_t page2A[10] = {0x5A, 0, 0x2A, 0, 0, 0, 0, 0, kPage2ABytes, 0};
    executeCdb(10, page2A, kPage2ABytes, kIn);
    DriveTrace("%s :: GetConfig 2 retval: %d\n", name, lastStatus_);
    if (lastStatus_ != 0 && UnitAttention(senseData_))
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    const std::int32_t factor = static_cast<std::int32_t>(Be16(r + 36) / 176);
    DriveTrace("%s :: GetConfig speed: %d\n", name, factor);
    out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode(factor));
    return lastStatus_;
}

std::uint8_t* Dev_Generic_CRD_BP4::zeroPage5(std::uint8_t writeType, const WriteParameters& params)
{
    std::memset(transferBuffer_, 0, kListBytes);
    std::uint8_t* page = transferBuffer_ + 8;
    page[0] = 0x05;
    page[1] = 0x32;
    page[2] = static_cast<std::uint8_t>(writeType | (params.testWrite ? 0x10 : 0) |
                                        (params.underrunProtection ? 0x40 : 0));
    return page;
}

std::uint16_t Dev_Generic_CRD_BP4::selectPage5()
{
    const std::uint8_t cdb[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    return executeCdb(10, cdb, kListBytes, kOut);
}

std::int32_t Dev_Generic_CRD_BP4::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    lastPauseSeconds_ = in->pauseSeconds;
    std::uint8_t* page = zeroPage5(1, *in);
    page[3] = 0xC4;
    PutBe16(page + 14, std::uint32_t(in->pauseSeconds) * 75);
    // Each track sends its own page; this one only presets the drive.
    selectPage5();
    const std::int32_t speed = NormalizeSpeedFactor(in->speedCode);
    DriveTrace("%s :: SetConfig speed: %d\n", traceName(), speed);
    // This class's own SET CD SPEED, not the slot: a member that keeps the recorder base's
    // setSpeed would set its speed through these parameters again, without end.
    return Dev_Generic_CRD_BP4::setSpeed(static_cast<std::uint32_t>(speed)) ? 0 : -1;
}

bool Dev_Generic_CRD_BP4::canErase() { return true; }
bool Dev_Generic_CRD_BP4::canEraseQuick() { return false; }
bool Dev_Generic_CRD_BP4::eraseDisc() { return blankPolled(0, true); }
bool Dev_Generic_CRD_BP4::eraseQuick() { return blankPolled(6, false); }

std::uint16_t Dev_Generic_CRD_BP4::readIncompleteTrack()
{
    const std::uint8_t cdb[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, kTrackInfoBytes, 0};
    return executeCdb(10, cdb, kTrackInfoBytes, kIn);
}

std::uint16_t Dev_Generic_CRD_BP4::synchronizeCache()
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Generic_CRD_BP4::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (readIncompleteTrack() != 0)
        return -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 12));
}

void Dev_Generic_CRD_BP4::fillTrackPage(std::uint8_t* page, std::uint8_t kind, std::uint8_t dataForm,
                                        std::uint8_t track, std::uint8_t leaveOpen)
{
    page[3] = 0xC4;
    if (kind == 4) {
        page[3] = 0;
        page[4] = 0;
        page[8] = 0;
    } else if (dataForm == 1) {
        page[4] = 8;
        page[8] = 0;
    } else if (dataForm == 2) {
        page[4] = 10;
        page[8] = 0x20;
    } else if (dataForm == 3) {
        page[4] = 12;
        page[8] = track == 1 ? 0x20 : 0;
    }
    page[3] = leaveOpen ? static_cast<std::uint8_t>(page[3] | 0xC0) : static_cast<std::uint8_t>(page[3] & 0x3F);
}

std::int32_t Dev_Generic_CRD_BP4::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track,
                                             std::uint8_t, std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                             std::uint8_t leaveOpen)
{
    const char* name = traceName();
    DriveTrace("%s :: WriteTrack 1\n", name);
    beforeTrackPage();
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t* page = zeroPage5(1, params);
    PutBe16(page + 14, pauseBlocks(params));
    fillTrackPage(page, kind, dataForm, track, leaveOpen);
    // A refused track page would leave the track to be written with another's block type.
    if (selectPage5() != 0)
        return lastStatus_;
    return afterTrackPage(params);
}

std::int32_t Dev_Generic_CRD_BP4::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                                              std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

std::int32_t Dev_Generic_CRD_BP4::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                             std::uint8_t, std::uint8_t)
{
    synchronizeCache();
    return 0;
}

std::int32_t Dev_Generic_CRD_BP4::fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0, 0, track};
    if (executeCdb(10, cdb, 0, kNone) != 0)
        return lastStatus_;
    return waitUntilReady(kFixationPollMs) ? 0 : lastStatus_;
}

bool Dev_Generic_CRD_BP4::supportsDao() { return true; }

bool Dev_Generic_CRD_BP4::sendCueSheet(const TrackList& tracks)
{
    const std::uint32_t entries = BuildMmcCueSheet(tracks, transferBuffer_, traceName(), cueSheetForm());
    if (entries == 0) {
        setError("A disc-at-once list of %d tracks cannot be written", tracks.count);
        lastStatus_ = 65535;
        return false;
    }
    const std::uint32_t bytes = entries * 8;
    std::uint8_t cdb[10] = {0x5D, 0};
    PutBe24(cdb + 6, bytes);
    if (executeCdb(10, cdb, bytes, kOut) != 0)
        return false;
    tavu::win32::sleep(kCueSheetSettleMs);
    return true;
}

std::int32_t Dev_Generic_CRD_BP4::firstPregapStart(const TrackList& tracks) const
{
    const TrackEntry& first = tracks.entries[0];
    return MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap);
}

bool Dev_Generic_CRD_BP4::writeFirstPregap(const TrackList& tracks)
{
    std::int32_t at = firstPregapStart(tracks);
    std::memset(transferBuffer_, 0, std::size_t(kPregapRunBlocks) * kRawBlockBytes);
    for (std::int32_t run = 0; run < kPregapRuns; ++run, at += kPregapRunBlocks)
        if (writeBlocks(static_cast<std::uint32_t>(at), kPregapRunBlocks, 0, kRawBlockBytes) != 0)
            return false;
    return true;
}

bool Dev_Generic_CRD_BP4::prepareDao(TrackList* tracks, std::uint32_t leaveOpen)
{
    DriveTrace("%s :: PrepareDAO\n", traceName());
    if (!tracks || tracks->count <= 0)
        return false;
    if (!beforeDaoParameters())
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    DriveTrace("Speed: %d\n", params.speedCode);
    std::uint8_t* page = zeroPage5(2, params);
    page[3] = leaveOpen ? 0xC0 : 0x00;
    const std::uint16_t mode = tracks->discMode;
    page[8] = mode == 2 || mode == 3 ? 0x20 : mode == 4 ? 0x10 : 0x00;
    if (selectPage5() != 0)
        return false;
    tavu::win32::sleep(kDaoPageSettleMs);
    if (!afterDaoPage(params) || readIncompleteTrack() != 0)
        return false;
    if (!sendCueSheet(*tracks))
        return false;
    if (!writesFirstPregap())
        return true;
    if (!writeFirstPregap(*tracks))
        return false;
    DriveTrace("PrepareDAO: END\n");
    return true;
}

bool Dev_Generic_CRD_BP4::endDao(TrackList*)
{
    // The drive writes what it holds and the lead-out on this command: a refusal is a failed write.
    return synchronizeCache() == 0;
}

std::uint32_t Dev_Generic_CRD_BP4::getDataBlockSize() { return kRawBlockBytes; }
std::uint32_t Dev_Generic_CRD_BP4::getMode2BlockSize() { return kRawBlockBytes; }

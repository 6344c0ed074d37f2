#include "drives/AtapiMmcRecorder.h"

#include <algorithm>
#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/MmcCueSheet.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kZeroPageList = 60;
constexpr std::uint32_t kCachedPageList = 64;
constexpr std::uint32_t kCachedPageBytes = kCachedPageList - 8;
// What findModePage10's 60-byte read of page 5 carries behind the header.
constexpr std::uint32_t kReadPageBytes = 52;
constexpr std::uint32_t kTimedEndPollMs = 1000;

void putBe32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

} // namespace

AtapiMmcRecorder::AtapiMmcRecorder(ScsiManager* manager, const Profile& profile)
    : Dev_ATAPIRecorder(manager), profile_(profile), currentSpeed_(profile.initialSpeed)
{
}
AtapiMmcRecorder::~AtapiMmcRecorder() = default;

std::int32_t AtapiMmcRecorder::OwnSpeedFactor(std::int32_t code)
{
    if (code == 0 || code == 1)
        return 2;
    if (code == 2)
        return 4;
    if (code >= 8 && code <= 40 && code % 2 == 0)
        return code;
    return 6;
}

std::uint32_t AtapiMmcRecorder::TimedEndWaitMs(std::int32_t code)
{
    const std::int32_t factor = code == 0 ? 1 : code == 1 ? 2 : code == 2 ? 4 : 6;
    return factor == 1 ? 130000 : factor == 4 ? 40000 : 70000;
}

std::int32_t AtapiMmcRecorder::speedFactor(std::int32_t code) const
{
    return profile_.speedTable == SpeedTable::Own ? OwnSpeedFactor(code) : NormalizeSpeedFactor(code);
}

const std::uint32_t* AtapiMmcRecorder::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? profile_.speeds : listed;
}

bool AtapiMmcRecorder::canLoadTray() { return !profile_.trayFromInquiry || inquiryData_[22] == 't'; }
bool AtapiMmcRecorder::queryFlag47() { return false; }
bool AtapiMmcRecorder::canErase() { return profile_.erase != Erase::None; }
bool AtapiMmcRecorder::canEraseQuick() { return false; }

bool AtapiMmcRecorder::eraseDisc()
{
    if (profile_.erase == Erase::None)
        return notSupported(), false;
    return blankPolled(0, true);
}

bool AtapiMmcRecorder::eraseQuick()
{
    switch (profile_.erase) {
    case Erase::None: return notSupported(), false;
    case Erase::FullOnly: return false;
    case Erase::FullAndSession: break;
    }
    return blankPolled(6, false);
}

std::uint8_t* AtapiMmcRecorder::page5(std::uint8_t writeType, const WriteParameters& params, std::uint16_t audioPause)
{
    std::uint8_t drivePage[kCachedPageBytes] = {};
    if (profile_.cachedPage) {
        const std::uint8_t* reported = findModePage10(0x05);
        if (!reported)
            return nullptr;
        std::memcpy(drivePage, reported, std::min<std::uint32_t>(kReadPageBytes, 2u + reported[1]));
    }
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, 256);
    std::uint8_t* p = list + 8;
    if (profile_.cachedPage) {
        std::memcpy(p, drivePage, sizeof drivePage);
        p[0] &= 0x3F;  // PS is reserved in MODE SELECT
    } else {
        p[0] = 0x05;
        p[1] = 0x32;
        p[14] = static_cast<std::uint8_t>(audioPause >> 8);
        p[15] = static_cast<std::uint8_t>(audioPause);
    }
    p[2] = static_cast<std::uint8_t>(writeType |
                                     (params.testWrite ? 0x10 : 0) | (params.underrunProtection ? 0x40 : 0));
    return p;
}

std::int32_t AtapiMmcRecorder::sendPage5()
{
    const std::uint8_t length = static_cast<std::uint8_t>(profile_.cachedPage ? kCachedPageList : kZeroPageList);
    const std::uint8_t cdb[12] = {0x55, profile_.selectByte1, 0, 0, 0, 0, 0, 0, length, 0};
    return executeCdb(12, cdb, length, kOut);
}

std::int32_t AtapiMmcRecorder::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    ataBlockLength_ = in->blockLength;
    const std::int32_t factor = speedFactor(in->speedCode);
    if (profile_.keepsSpeed)
        currentSpeed_ = static_cast<std::uint16_t>(factor);
    if (!setSpeed(static_cast<std::uint32_t>(factor)))
        return -1;
    if (!page5(1, *in, 150))
        return -1;
    if (!profile_.cachedPage)
        DriveTrace("%s :: SetConfig sizeof( atapi_set_mode): %d\n", profile_.name, static_cast<int>(kZeroPageList));
    return sendPage5();
}

std::int32_t AtapiMmcRecorder::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                          std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                          std::uint8_t multisession)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t* p = page5(1, params, 150);
    if (!p)
        return -1;
    p[10] = p[11] = p[12] = p[13] = 0;
    std::uint8_t mode = 0, blockType = 0, sessionFormat = 0;
    bool setsFormat = true;
    if (kind == 4) {
        setsFormat = track == 1;
    } else if (dataForm == 1) {
        mode = 0xC4;
        blockType = 0x08;
    } else if (dataForm == 2) {
        mode = 0xC4;
        blockType = 0x0A;
        sessionFormat = 0x20;
    } else if (dataForm == 3) {
        mode = 0xC4;
        blockType = 0x0C;
        // A later form-2 track keeps the format of the session the first track opened.
        if (track == 1)
            sessionFormat = 0x20;
    }
    p[3] = mode;
    p[4] = blockType;
    if (setsFormat)
        p[8] = sessionFormat;
    if (profile_.trackSessionBits)
        p[3] = multisession ? static_cast<std::uint8_t>(p[3] | 0xC0) : static_cast<std::uint8_t>(p[3] & 0x3F);
    return sendPage5();
}

std::int32_t AtapiMmcRecorder::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                                           std::int16_t blockSize)
{
    const std::int32_t blocks = static_cast<std::int16_t>(count);
    const std::uint32_t bytes = static_cast<std::uint32_t>(blocks) * static_cast<std::uint16_t>(blockSize);
    if (blocks < 0 || bytes > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", blocks, blockSize);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[12] = {0xAA, 0};
    putBe32(cdb + 2, lba);
    putBe32(cdb + 6, static_cast<std::uint32_t>(blocks));
    if (profile_.writeTrace)
        DriveTrace("%s :: Write_1(%li,%d)", profile_.name, static_cast<long>(static_cast<std::int32_t>(lba)), blocks);
    return lastStatus_ = executeCdbRetry(12, cdb, bytes, kOut);
}

std::int32_t AtapiMmcRecorder::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                          std::uint8_t)
{
    return Dev_ATAPIRecorder::closeTrack(0, 0, 0, 0, 0, 1);
}

std::int32_t AtapiMmcRecorder::fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                                        std::uint8_t track)
{
    if (profile_.fixation == Fixation::Generic)
        return Dev_ATAPIRecorder::fixation(kind, dataForm, multisession, track);
    if (profile_.fixation == Fixation::CloseOnly) {
        DriveTrace("%s :: Fixation(c,c,%d,%d)", profile_.name, multisession, track);
        if (!waitUntilReady(kCloseFirstPollMs))
            return lastStatus_;
        const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0, 0, track};
        if (executeCdb(10, cdb, 0, kNone) == 0)
            waitUntilReady(kClosePollMs);
        return lastStatus_;
    }

    WriteParameters params{};
    std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    // No track follows in this session: the page carries no audio pause.
    std::uint8_t* p = page5(1, params, 0);
    if (!p)
        return -1;
    if (profile_.cachedPage)
        p[3] = multisession ? static_cast<std::uint8_t>(p[3] | 0xC0) : static_cast<std::uint8_t>(p[3] & 0x0F);
    else
        p[3] = multisession ? 0xC0 : 0;
    status = sendPage5();
    if (status != 0)
        return status;
    if (params.testWrite)
        return 0;
    const std::uint8_t cdb[12] = {0x5B, 0, 0x02};
    status = executeCdb(12, cdb, 0, kNone);
    if (profile_.fixation == Fixation::Sony || status != 0)
        return status;
    waitUntilReady(kClosePollMs);
    return lastStatus_;
}

bool AtapiMmcRecorder::supportsDao() { return true; }

std::uint32_t AtapiMmcRecorder::buildCueSheet(TrackList* tracks)
{
    const Dao dao = profile_.dao;
    MmcCueSheetForm form;
    // The drive generates the first pregap unless the host writes it in runs it checks.
    form.generatedFirstPregapByMode = dao != Dao::Host15x10 && dao != Dao::Host6x25;
    form.audioLeadIn = dao == Dao::SonyLeadIn || dao == Dao::SonyLeadIn1;
    form.firstPregapOwnControl = dao == Dao::SonyLeadIn;
    form.unknownModeBlank = true;
    if (profile_.cachedPage)
        form.heading = " :: PrepareDAO jasdjhasdjhgasd";
    const std::uint32_t entries = BuildMmcCueSheet(*tracks, transferBuffer_, profile_.name, form);
    if (entries == 0)
        setError("%d tracks do not fit a cue sheet", tracks->count);
    return entries;
}

void AtapiMmcRecorder::awaitStartedWrite()
{
    const std::int64_t limit = std::int64_t(getCommandTimeout(0xAA)) * 1000000;
    const std::int64_t start = tavu::win32::currentTimeMicros();
    while (pollCommand() == 1) {
        if (tavu::win32::currentTimeMicros() - start >= limit) {
            abandonCommand(getCommandTimeout(0xAA));
            return;
        }
        awaitCommand(kPregapPollMs);
    }
}

bool AtapiMmcRecorder::writeFirstPregap(std::int32_t address, std::uint32_t runs, std::uint32_t runBlocks, bool async)
{
    std::memset(transferBuffer_, 0, runBlocks * 2352);
    for (std::uint32_t run = 0; run < runs; ++run, address += static_cast<std::int32_t>(runBlocks)) {
        if (async)
            requestAsync();
        const std::int32_t status = writeBlocks(static_cast<std::uint32_t>(address), static_cast<std::int32_t>(runBlocks),
                                                0, 2352);
        // A started write reads the zero blocks while it runs: the next one and the caller's
        // program area go into the same buffer, so it is waited for (its outcome is not what
        // decides the run).
        if (async)
            awaitStartedWrite();
        else if (status != 0)
            return false;
    }
    return true;
}

bool AtapiMmcRecorder::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    const Dao form = profile_.dao;
    if (form != Dao::CachedPage && form != Dao::Host6x25 && form != Dao::Async6x25)
        DriveTrace("%s :: PrepareDAO\n", profile_.name);
    if (!tracks || tracks->count <= 0)
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    std::uint8_t* p = page5(2, params, 0);
    if (!p)
        return false;
    p[3] = multisession ? 0xC0 : 0;
    if (profile_.cachedPage) {
        p[14] = 0;
        p[15] = 150;
    } else {
        p[8] = (tracks->discMode == 2 || tracks->discMode == 3) ? 0x20 : tracks->discMode == 4 ? 0x10 : 0x00;
    }
    if (sendPage5() != 0)
        return false;
    if (profile_.keepsSpeed && !setSpeed(currentSpeed_))
        return false;
    if (!profile_.cachedPage) {
        const std::uint8_t info[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0};
        if (executeCdb(10, info, 28, kIn) != 0)
            return false;
    }

    const std::uint32_t entries = buildCueSheet(tracks);
    if (entries == 0)
        return false;
    const std::uint32_t bytes = 8 * entries;
    const std::uint8_t send[10] = {0x5D, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(bytes >> 16),
                                   static_cast<std::uint8_t>(bytes >> 8), static_cast<std::uint8_t>(bytes), 0};
    if (executeCdb(10, send, bytes, kOut) != 0)
        return false;

    const TrackEntry& first = tracks->entry(0);
    const std::int32_t pregapStart = MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap);
    if (form == Dao::CachedPage) {
        // The drive writes the first pregap itself once a write of its 150 blocks starts it.
        std::uint8_t cdb[12] = {0xAA, 0};
        putBe32(cdb + 2, static_cast<std::uint32_t>(pregapStart));
        cdb[9] = 150;
        return executeCdb(12, cdb, 0, kNone) == 0;
    }
    tavu::win32::sleep(kCueSheetPauseMs);
    switch (form) {
    case Dao::Host15x10:
        DriveTrace("PrepareDAO: END\n");
        return writeFirstPregap(pregapStart, 15, 10, false);
    case Dao::Host6x25:
    case Dao::Async6x25:
        if (!writeFirstPregap(pregapStart, 6, 25, form == Dao::Async6x25))
            return false;
        DriveTrace("PrepareDAO: END\n");
        return true;
    default:
        DriveTrace("PrepareDAO: END\n");
        return true;
    }
}

bool AtapiMmcRecorder::endDao(TrackList*)
{
    const std::uint8_t flush[10] = {0x35, 0};
    switch (profile_.endDao) {
    case EndDao::TwoFlushes:
        executeCdb(10, flush, 0, kNone);
        // The second flush ends the session: its refusal is a failed write.
        return executeCdb(10, flush, 0, kNone) == 0;
    case EndDao::TimedWait: {
        DriveTrace("ENDDAO");
        WriteParameters params{};
        if (getWriteParameters(0, &params) != 0)
            return false;
        const std::uint32_t waitMs = TimedEndWaitMs(params.speedCode);
        const std::uint8_t ready[6] = {0x00};
        for (std::uint32_t elapsed = 0; elapsed <= waitMs; elapsed += kTimedEndPollMs) {
            executeCdb(6, ready, 0, kNone);
            tavu::win32::sleep(kTimedEndPollMs);
        }
        return true;
    }
    case EndDao::Flush: break;
    }
    DriveTrace("ENDDAO");
    // The drive writes its buffer and the lead-out on this command: its refusal is a failed write.
    return executeCdb(10, flush, 0, kNone) == 0;
}

std::uint32_t AtapiMmcRecorder::getDataBlockSize() { return 2352; }
std::uint32_t AtapiMmcRecorder::getMode2BlockSize() { return 2352; }

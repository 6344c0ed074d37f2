#include "drives/Dev_Teac_CD_512EB.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/win32/sleep.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kCueSheetBytes = 1600;
constexpr std::uint32_t kPregapRuns = 15;
constexpr std::uint32_t kPregapRunBlocks = 10;

const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 6, 8, 10, 12, 0};

void putBe32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Page 5 of the family: write type, test write and underrun protection in byte 2, audio
// pause 150, everything else zero.
std::uint8_t* zeroPage(std::uint8_t* list, std::uint8_t writeType, const WriteParameters& params)
{
    std::memset(list, 0, 256);
    std::uint8_t* p = list + 8;
    p[0] = 0x05;
    p[1] = 0x32;
    p[2] = static_cast<std::uint8_t>(writeType | (params.testWrite ? 0x10 : 0) |
                                     (params.underrunProtection ? 0x40 : 0));
    p[15] = writeType == 1 ? 150 : 0;
    return p;
}

} // namespace

Dev_Teac_CD_512EB::Dev_Teac_CD_512EB(ScsiManager* manager) : Dev_ATAPIRecorder(manager) {}
Dev_Teac_CD_512EB::~Dev_Teac_CD_512EB() = default;

const std::uint32_t* Dev_Teac_CD_512EB::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

bool Dev_Teac_CD_512EB::canLoadTray() { return true; }
bool Dev_Teac_CD_512EB::queryFlag47() { return false; }
bool Dev_Teac_CD_512EB::canErase() { return true; }
bool Dev_Teac_CD_512EB::canEraseQuick() { return false; }
bool Dev_Teac_CD_512EB::eraseDisc() { return blankPolled(0, true); }
bool Dev_Teac_CD_512EB::eraseQuick() { return blankPolled(6, false); }

std::int32_t Dev_Teac_CD_512EB::modeSelect60()
{
    const std::uint8_t cdb[12] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
    return executeCdb(12, cdb, kListBytes, kOut);
}

std::int32_t Dev_Teac_CD_512EB::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    ataBlockLength_ = in->blockLength;
    if (!setSpeed(static_cast<std::uint32_t>(NormalizeSpeedFactor(in->speedCode))))
        return -1;
    zeroPage(transferBuffer_, 1, *in);
    DriveTrace("Dev_Teac_CD_512EB :: SetConfig sizeof( atapi_set_mode): %d\n", static_cast<int>(kListBytes));
    return modeSelect60();
}

std::int32_t Dev_Teac_CD_512EB::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                           std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                           std::uint8_t multisession)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t* p = zeroPage(transferBuffer_, 1, params);
    if (kind == 4) {
        p[3] = 0;
        p[4] = 0;
        if (track == 1)
            p[8] = 0;
    } else if (dataForm == 1) {
        p[3] = 0xC4;
        p[4] = 0x08;
    } else if (dataForm == 2) {
        p[3] = 0xC4;
        p[4] = 0x0A;
        p[8] = 0x20;
    } else if (dataForm == 3) {
        p[3] = 0xC4;
        p[4] = 0x0C;
        if (track == 1)
            p[8] = 0x20;
    }
    p[3] = multisession ? static_cast<std::uint8_t>(p[3] | 0xC0) : static_cast<std::uint8_t>(p[3] & 0x3F);
    return modeSelect60();
}

std::int32_t Dev_Teac_CD_512EB::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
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
    DriveTrace("Dev_Teac_CD_512EB :: Write_1(%li,%d)", static_cast<long>(static_cast<std::int32_t>(lba)), blocks);
    return lastStatus_ = executeCdbRetry(12, cdb, bytes, kOut);
}

std::int32_t Dev_Teac_CD_512EB::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                           std::uint8_t)
{
    return Dev_ATAPIRecorder::closeTrack(0, 0, 0, 0, 0, 1);
}

std::int32_t Dev_Teac_CD_512EB::fixation(std::uint8_t, std::uint8_t, std::uint8_t multisession, std::uint8_t track)
{
    DriveTrace("Dev_Teac_CD_512EB :: Fixation(c,c,%d,%d)", multisession, track);
    if (!waitUntilReady(5000))
        return lastStatus_;
    const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0, 0, track};
    if (executeCdb(10, cdb, 0, kNone) == 0)
        waitUntilReady(20000);
    return lastStatus_;
}

bool Dev_Teac_CD_512EB::supportsDao() { return true; }

bool Dev_Teac_CD_512EB::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    DriveTrace("Dev_Teac_CD_512EB :: PrepareDAO\n");
    if (!tracks || tracks->count <= 0)
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    std::uint8_t* p = zeroPage(transferBuffer_, 2, params);
    p[3] = multisession ? 0xC0 : 0;
    p[8] = (tracks->discMode == 2 || tracks->discMode == 3) ? 0x20 : tracks->discMode == 4 ? 0x10 : 0x00;
    if (modeSelect60() != 0)
        return false;
    const std::uint8_t info[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    if (executeCdb(10, info, 28, kIn) != 0)
        return false;

    const TrackEntry& first = tracks->entry(0);
    const std::int32_t firstStart = MsfToLba(first.start);
    const std::int32_t firstPregap = MsfToBlocks(first.pregap);
    // At most 99 tracks of two entries, the lead-in, the first pregap and the lead-out: 201
    // entries would pass the 1,600 bytes, so a longer list is refused.
    const int count = tracks->count;
    if (2 * count + 3 > static_cast<int>(kCueSheetBytes / 8)) {
        setError("%d tracks do not fit a cue sheet", count);
        return false;
    }
    std::uint8_t* cue = transferBuffer_;
    std::memset(cue, 0, kCueSheetBytes);
    const std::uint8_t leadCtl = first.mode == 15 ? 0x01 : 0x41;
    std::uint8_t* e = cue;
    auto entry = [&](std::uint8_t ctl, std::uint8_t tno, std::uint8_t index, std::uint8_t form, Msf time) {
        e[0] = ctl;
        e[1] = tno;
        e[2] = index;
        e[3] = form;
        e[4] = 0;
        e[5] = time.m;
        e[6] = time.s;
        e[7] = time.f;
        e += 8;
    };
    entry(leadCtl, 0, 0, 0x01, Msf{});
    const std::uint8_t firstForm = first.mode == 1 ? 0x11 : (first.mode == 2 || first.mode == 3) ? 0x21 : 0x00;
    entry(leadCtl, static_cast<std::uint8_t>(first.number), 0, firstForm, LbaToMsf(firstStart + 150 - firstPregap));
    std::int32_t lastEnd = 0;
    for (int i = 0; i < count; ++i) {
        const TrackEntry& t = tracks->entry(i);
        const std::int32_t s = MsfToLba(t.start);
        const std::int32_t pregap = MsfToBlocks(t.pregap);
        std::uint8_t ctl = 0, form = 0;
        if (t.mode == 1) {
            ctl = 0x41;
            form = 0x11;
        } else if (t.mode == 2 || t.mode == 3) {
            ctl = 0x41;
            form = 0x21;
        } else if (t.mode == 15) {
            ctl = 0x01;
            form = 0x00;
        }
        if (i > 0 && pregap > 0) {
            entry(ctl, static_cast<std::uint8_t>(t.number), 0, form, LbaToMsf(s + 150 - pregap));
            DriveTrace(" %d %d:%d:%d\n", static_cast<int>((e - cue) / 8 - 1), e[-3], e[-2], e[-1]);
        }
        entry(ctl, static_cast<std::uint8_t>(t.number), 1, form, LbaToMsf(s + 150));
        lastEnd = s + MsfToBlocks(t.length);
    }
    entry(leadCtl, 0xAA, 0x01, 0x01, LbaToMsf(lastEnd + 150));
    const std::uint32_t entries = static_cast<std::uint32_t>((e - cue) / 8);

    DriveTrace("Dev_Teac_CD_512EB :: PrepareDAO\n");
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* d = cue + 8 * i;
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", d[0], d[1], d[2], d[3], d[4], d[5], d[6],
                   d[7], static_cast<long>(MsfToLba(Msf(d[5], d[6], d[7]))));
    }
    const std::uint32_t bytes = 8 * entries;
    const std::uint8_t send[10] = {0x5D, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(bytes >> 16),
                                   static_cast<std::uint8_t>(bytes >> 8), static_cast<std::uint8_t>(bytes), 0};
    if (executeCdb(10, send, bytes, kOut) != 0)
        return false;
    tavu::win32::sleep(5000);
    DriveTrace("PrepareDAO: END\n");

    std::memset(transferBuffer_, 0, kPregapRunBlocks * 2352);
    std::int32_t address = firstStart + 150 - firstPregap;
    for (std::uint32_t run = 0; run < kPregapRuns; ++run, address += kPregapRunBlocks)
        if (writeBlocks(static_cast<std::uint32_t>(address), kPregapRunBlocks, 0, 2352) != 0)
            return false;
    return true;
}

bool Dev_Teac_CD_512EB::endDao(TrackList*)
{
    DriveTrace("ENDDAO");
    const std::uint8_t cdb[10] = {0x35, 0};
    // The drive writes its buffer and the lead-out on this command: its refusal is a failed write.
    return executeCdb(10, cdb, 0, kNone) == 0;
}

std::uint32_t Dev_Teac_CD_512EB::getDataBlockSize() { return 2352; }
std::uint32_t Dev_Teac_CD_512EB::getMode2BlockSize() { return 2352; }

#include "drives/Line7502Recorder.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MmcFreeBlocks.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"
#include "tavu/ByteReader.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kFullTocBytes = 400;
constexpr std::uint32_t kFullTocDescriptorBytes = 11;
constexpr std::uint32_t kModeSelect6Bytes = 68;
constexpr std::uint32_t kDaoCueEntryBytes = 8;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

void PutCueEntry(std::uint8_t* e, std::uint8_t control, std::uint8_t tno, std::uint8_t index, std::uint8_t form,
                 const Msf& at)
{
    e[0] = control;
    e[1] = tno;
    e[2] = index;
    e[3] = form;
    e[4] = 0;
    e[5] = at.m;
    e[6] = at.s;
    e[7] = at.f;
}

// CTL/ADR and DATA FORM of a track's entries by its mode: host-sent blocks, except for the
// index 0 of the first track, whose data pregap the drive generates.
struct CueForms {
    std::uint8_t control;
    std::uint8_t indexZero;
    std::uint8_t indexOne;
};

CueForms FormsOf(std::int16_t mode, bool first)
{
    switch (mode) {
    case 1: return {0x41, static_cast<std::uint8_t>(first ? 0x14 : 0x11), 0x11};
    case 2:
    case 3: return {0x41, static_cast<std::uint8_t>(first ? 0x24 : 0x21), 0x21};
    case 15: return {0x01, 0x00, 0x00};
    default: return {0x00, 0x00, 0x00};
    }
}

} // namespace

Line7502Recorder::Line7502Recorder(ScsiManager* manager, std::uint16_t speed) : ScsiDevice(manager), m_Speed(speed) {}

Line7502Recorder::~Line7502Recorder() = default;

Line7502Recorder::TrackPage Line7502Recorder::trackPageOf(std::uint8_t kind, std::uint8_t dataForm,
                                                         std::uint8_t track)
{
    // The session format of an audio track and of a mode 2 form 2 track is set for track 1 only.
    if (kind == 4)
        return {0x00, 0x00, 0x00, kRawBlockBytes, track != 1, true};
    switch (dataForm) {
    case 1: return {0xC4, 0x08, 0x00, 2048, false, true};
    case 2: return {0xC4, 0x0A, 0x20, 2048, false, true};
    case 3: return {0xC4, 0x0C, 0x20, 2324, track != 1, true};
    default: return {0, 0, 0, kRawBlockBytes, true, false};
    }
}

const std::uint32_t* Line7502Recorder::defaultSpeeds() const { return kDefaultSpeeds; }
bool Line7502Recorder::sendsEveryFactor() const { return false; }
std::uint8_t Line7502Recorder::readCdFlags() const { return 0; }

const std::uint32_t* Line7502Recorder::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? defaultSpeeds() : listed;
}

bool Line7502Recorder::sendCdSpeed(std::uint32_t factor)
{
    const std::uint32_t read = factor == 99 ? 0xFFFF : (factor * 177) & 0xFFFF;
    const std::uint32_t write = factor == 99 ? 708 : read;
    std::uint8_t cdb[12] = {0xBB, 0};
    PutBe16(cdb + 2, read);
    PutBe16(cdb + 4, write);
    return executeCdb(12, cdb, 0, kNone) == 0;
}

bool Line7502Recorder::setSpeed(std::uint32_t factor)
{
    if (!sendsEveryFactor() && factor >= 65535)
        return true;
    return sendCdSpeed(factor);
}

bool Line7502Recorder::readTocRaw(TrackList* list)
{
    const std::uint32_t sessions = getSessionCount();
    std::memset(transferBuffer_, 0, kFullTocBytes);
    std::uint8_t cdb[10] = {0x43, 0, 0x02, 0};
    PutBe16(cdb + 7, kFullTocBytes);
    if (executeCdb(10, cdb, kFullTocBytes, kIn) != 0 || sessions < 1)
        return true;
    // Descriptors the data length names past the 400 bytes read are not there.
    tavu::ByteReader toc(transferBuffer_, kFullTocBytes);
    const std::uint32_t length = toc.u16BEAt(0);
    const std::uint32_t named = length == 0 ? 0 : (length - 1) / kFullTocDescriptorBytes + 1;
    const std::uint32_t room = (kFullTocBytes - 4) / kFullTocDescriptorBytes;
    const std::uint32_t count = named < room ? named : room;
    std::uint32_t first = 0, last = 0;
    for (std::uint32_t k = 1; k <= sessions; ++k) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = 4 + i * kFullTocDescriptorBytes;
            if (toc.u8At(at) != k || toc.u8At(at + 1) >> 4 != 1 || toc.u8At(at + 2) != 0)
                continue;
            if (toc.u8At(at + 3) == 0xA0)
                first = toc.u8At(at + 8);
            else if (toc.u8At(at + 3) == 0xA1)
                last = toc.u8At(at + 8);
        }
        for (std::uint32_t t = first; t <= last; ++t)
            list->entry(static_cast<int>(t) - 1).session = static_cast<std::uint16_t>(k);
    }
    return true;
}

std::uint16_t Line7502Recorder::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    const std::uint32_t blocks = count & 0xFFFF;
    if (std::uint64_t(blocks) * kRawBlockBytes > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", blocks);
        return lastStatus_ = 65535;
    }
    std::uint8_t cdb[12] = {0xBE, 0};
    PutBe32(cdb + 2, lba);
    PutBe24(cdb + 6, blocks);
    cdb[9] = readCdFlags();
    if (executeCdb(12, cdb, blocks * kRawBlockBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Line7502Recorder::getFreeBlocks() { return MmcFreeBlocks(*this); }

bool Line7502Recorder::canLoadTray() { return true; }
bool Line7502Recorder::queryFlag47() { return true; }
bool Line7502Recorder::supportsDao() { return true; }
std::uint32_t Line7502Recorder::getDataBlockSize() { return kRawBlockBytes; }
std::uint32_t Line7502Recorder::getMode2BlockSize() { return kRawBlockBytes; }

std::int32_t Line7502Recorder::readTocEntry(std::uint8_t track)
{
    const std::uint8_t cdb[10] = {0x52, 0x01, 0, 0, 0, track, 0, 0, 28, 0};
    if (executeCdb(10, cdb, 28, kIn) != 0 && senseData_[12] == 0x64)
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    const std::uint8_t* r = transferBuffer_;
    trackRecord_ = TocEntryRecord{};
    trackRecord_.lastTrackNumber = r[2];
    std::memcpy(&trackRecord_.trackStartBe, r + 8, 4);
    std::memcpy(&trackRecord_.trackSizeBe, r + 24, 4);
    trackRecord_.trackKind = (r[5] & 0x04) ? static_cast<std::uint8_t>(r[6] & 3) : 0x0F;
    std::memcpy(&trackRecord_.zeroBe, r + 16, 4);
    return lastStatus_;
}

bool Line7502Recorder::reserveTrack(std::uint32_t blocks)
{
    std::uint8_t cdb[10] = {0x53, 0};
    PutBe32(cdb + 5, blocks);
    return executeCdb(10, cdb, 0, kNone) == 0;
}

bool Line7502Recorder::startRawWrite()
{
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    std::uint8_t* r = transferBuffer_;
    r[0] = 0;
    r[3] = 8;
    r[8] = 0;
    PutBe24(r + 9, 0x940);
    r[12] = 0x05;
    r[14] = static_cast<std::uint8_t>(0x03 | (params.testWrite ? 0x10 : 0) | (params.underrunProtection ? 0x40 : 0));
    r[15] = 0x00;
    r[16] = 0x07;
    r[17] = 0x00;
    r[18] = 0x00;
    r[20] = 0;
    if (modeSelect6() != 0)
        return false;
    const std::int32_t next = getNextWritableAddress(0, 0, 0, 0);
    for (std::int32_t at = next - 148; at <= next - 146; ++at)
        writeBlocks(static_cast<std::uint32_t>(at), 1, 1, kRawBlockBytes);
    return true;
}

std::uint8_t* Line7502Recorder::zeroPage5(std::uint8_t pageLength)
{
    std::memset(transferBuffer_, 0, 8 + 2 + std::size_t(pageLength));
    std::uint8_t* page = transferBuffer_ + 8;
    page[0] = 0x05;
    page[1] = pageLength;
    return page;
}

std::uint16_t Line7502Recorder::modeSelect10(std::uint32_t bytes)
{
    std::uint8_t cdb[10] = {0x55, 0x10, 0};
    PutBe16(cdb + 7, bytes);
    return executeCdb(10, cdb, bytes, kOut);
}

std::uint16_t Line7502Recorder::modeSelect6()
{
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kModeSelect6Bytes, 0};
    return executeCdb(6, cdb, kModeSelect6Bytes, kOut);
}

std::uint16_t Line7502Recorder::selectDaoPage(const WriteParameters& params, std::uint8_t pageLength,
                                              std::uint32_t multisession, std::uint16_t discMode)
{
    std::uint8_t* page = zeroPage5(pageLength);
    page[2] = static_cast<std::uint8_t>(0x02 | (params.testWrite ? 0x10 : 0) | (params.underrunProtection ? 0x40 : 0));
    page[3] = multisession ? 0xC0 : 0x00;
    page[8] = discMode == 2 || discMode == 3 ? 0x20 : discMode == 4 ? 0x10 : 0x00;
    return modeSelect10(8 + 2 + pageLength);
}

bool Line7502Recorder::daoListUsable(const TrackList& tracks)
{
    if (tracks.count >= 1 && tracks.count <= kMaxDaoTracks)
        return true;
    setError("A disc-at-once list of %d tracks cannot be written", tracks.count);
    lastStatus_ = 65535;
    return false;
}

bool Line7502Recorder::sendDaoCueSheet(const TrackList& tracks, bool generatedFirstPregap)
{
    const int n = tracks.count;
    std::uint8_t* sheet = transferBuffer_;
    std::memset(sheet, 0, kCueSheetBytes);
    const bool audioFirst = tracks.entries[0].mode == 15;
    const std::uint8_t leadControl = audioFirst ? 0x01 : 0x41;
    PutCueEntry(sheet, leadControl, 0, 0, 0x01, Msf(0, 0, 0));
    std::uint8_t* e = sheet + kDaoCueEntryBytes;
    for (int i = 0; i < n; ++i) {
        const TrackEntry& t = tracks.entries[i];
        // The track's first block as an address: s + 150.
        const std::int32_t first = MsfToLba(t.start) + 150;
        const std::int32_t pregap = MsfToBlocks(t.pregap);
        const CueForms forms = FormsOf(t.mode, i == 0);
        const std::uint8_t tno = static_cast<std::uint8_t>(t.number);
        if (i == 0 || pregap > 0) {
            std::uint8_t form = forms.indexZero;
            Msf at = LbaToMsf(first - pregap);
            if (i == 0 && !generatedFirstPregap)
                at = Msf(0, 0, 0);
            if (i == 0 && generatedFirstPregap && t.mode == 15)
                form = 0x01;
            PutCueEntry(e, forms.control, tno, 0, form, at);
            e += kDaoCueEntryBytes;
        }
        PutCueEntry(e, forms.control, tno, 1, forms.indexOne, LbaToMsf(first));
        e += kDaoCueEntryBytes;
    }
    const TrackEntry& last = tracks.entries[n - 1];
    PutCueEntry(e, leadControl, 0xAA, 0x01, 0x01, LbaToMsf(MsfToLba(last.start) + MsfToBlocks(last.length) + 150));
    e += kDaoCueEntryBytes;
    const std::uint32_t bytes = static_cast<std::uint32_t>(e - sheet);

    DriveTrace("Dev_Yamaha400 :: PrepareDAO");
    DriveTrace("CNT TNO IDX FRM SCM MIN SEC FRA LBA");
    for (std::uint32_t at = 0; at < bytes; at += kDaoCueEntryBytes) {
        const std::uint8_t* r = sheet + at;
        const long lba = (long(r[5]) * 60 + r[6]) * 75 + r[7] - 150;
        DriveTrace("%02x  %02x  %02x  %02x  %02x  %02x  %02x  %02x  %li", r[0], r[1], r[2], r[3], r[4], r[5], r[6],
                   r[7], lba);
    }
    std::uint8_t cdb[10] = {0x5D, 0};
    PutBe24(cdb + 6, bytes);
    return executeCdb(10, cdb, bytes, kOut) == 0;
}

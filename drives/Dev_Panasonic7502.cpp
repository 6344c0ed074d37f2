#include "drives/Dev_Panasonic7502.h"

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
constexpr std::int32_t kPregapPieces = 15;
constexpr std::int32_t kPregapPiece = 10;

std::uint8_t WriteTypeByte(std::uint8_t type, const WriteParameters& p)
{
    return static_cast<std::uint8_t>(type | (p.testWrite ? 0x10 : 0) | (p.underrunProtection ? 0x40 : 0));
}

} // namespace

Dev_Panasonic7502::Dev_Panasonic7502(ScsiManager* manager) : Line7502Recorder(manager, 4) {}
Dev_Panasonic7502::~Dev_Panasonic7502() = default;

const char* Dev_Panasonic7502::traceName() const { return "Dev_Panasonic7502"; }
std::uint8_t Dev_Panasonic7502::pageLength() const { return 0x36; }
void Dev_Panasonic7502::traceSetConfig(int, const WriteParameters&) {}
bool Dev_Panasonic7502::clearsTrackReply() const { return false; }
std::int32_t Dev_Panasonic7502::reportedAddress(std::int32_t address) { return address; }
std::uint32_t Dev_Panasonic7502::daoPageSettleMs() const { return 0; }
bool Dev_Panasonic7502::checksPregapWrites() const { return true; }
bool Dev_Panasonic7502::sendsEveryFactor() const { return true; }

void Dev_Panasonic7502::speedCodeFromFactor(std::uint32_t f, WriteParameters* out)
{
    if (f == 1)
        out->speedCode = 0;
    else if (f == 2 || f == 3)
        out->speedCode = 1;
    else if (f >= 4)
        out->speedCode = 2;
}

void Dev_Panasonic7502::readSpeedCode(WriteParameters* out)
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x20, 0, 0, 0, 0, 0, 20, 0};
    // The speed byte is taken whatever the answer: the drive leaves its last one there.
    executeCdb(10, cdb, 20, kIn);
    speedCodeFromFactor(transferBuffer_[18], out);
}

std::int32_t Dev_Panasonic7502::readPage5(WriteParameters* out)
{
    const std::uint8_t cdb[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 72, 0};
    if (executeCdb(10, cdb, 72, kIn) != 0 && (senseData_[2] & 0x0F) == 6)
        lastStatus_ = 0;
    if (lastStatus_ != 0)
        return lastStatus_;
    // Header (8), block descriptor (8), page 5 from byte 16.
    const std::uint8_t* r = transferBuffer_;
    out->testWrite = r[18] >> 4 & 1;
    out->underrunProtection = r[18] >> 6 & 1;
    out->blockLength = static_cast<std::uint16_t>(r[14] << 8 | r[15]);
    out->mediumFlags[1] = r[2] >> 7 & 1;
    out->mediumFlags[2] = r[2] >> 2 & 1;
    out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (r[3] >> 2 & 1));
    out->mediumFlags[4] = r[2] >> 6 & 1;
    const int low = r[2] & 3;
    out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
    out->pauseSeconds = static_cast<std::uint16_t>((r[30] << 8 | r[31]) / 75);
    return 0;
}

std::int32_t Dev_Panasonic7502::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    readSpeedCode(out);
    return readPage5(out);
}

std::int32_t Dev_Panasonic7502::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    traceSetConfig(1, *in);
    WriteParameters scratch{};
    const std::int32_t status = getWriteParameters(0, &scratch);
    if (status != 0)
        return status;
    const std::uint8_t length = pageLength();
    std::uint8_t* page = zeroPage5(length);
    page[2] = WriteTypeByte(0x01, *in);
    PutBe16(page + 14, std::uint32_t(in->pauseSeconds) * 75);
    traceSetConfig(2, *in);
    if (modeSelect10(8 + 2 + length) != 0)
        return lastStatus_;
    traceSetConfig(3, *in);
    m_Speed = static_cast<std::uint16_t>(NormalizeSpeedFactor(in->speedCode));
    traceSetConfig(4, *in);
    return setSpeed(m_Speed) ? 0 : -1;
}

std::uint16_t Dev_Panasonic7502::readDiscInformation()
{
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0};
    return executeCdb(10, cdb, 34, kIn);
}

std::uint16_t Dev_Panasonic7502::readIncompleteTrack()
{
    const std::uint8_t cdb[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    return executeCdb(10, cdb, 28, kIn);
}

std::int32_t Dev_Panasonic7502::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (testUnitReady() != 0)
        return -1;
    const char* name = traceName();
    DriveTrace("%s :: FirstWriteAdress: 1\n", name);
    readDiscInformation();
    DriveTrace("%s :: FirstWriteAdress: 2\n", name);
    if (clearsTrackReply())
        std::memset(transferBuffer_, 0, 28);
    if (readIncompleteTrack() != 0) {
        DriveTrace("%s :: FirstWriteAdress: 4\n", name);
        return senseData_[12] == 0x64 ? 0 : -1;
    }
    DriveTrace("%s :: FirstWriteAdress: 3\n", name);
    return reportedAddress(static_cast<std::int32_t>(Be32(transferBuffer_ + 12)));
}

std::int32_t Dev_Panasonic7502::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                           std::uint8_t, std::int32_t, std::int32_t, std::uint8_t,
                                           std::uint8_t leaveOpen)
{
    const char* name = traceName();
    DriveTrace("%s :: WriteTrack: READ DISC INFORMATION\n", name);
    if (readDiscInformation() != 0)
        return lastStatus_;
    DriveTrace("%s :: WriteTrack: READ TRACK INFORMATION\n", name);
    if (readIncompleteTrack() != 0)
        return lastStatus_;
    DriveTrace("%s :: WriteTrack: GetConfig\n", name);
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    const std::uint8_t length = pageLength();
    std::uint8_t* page = zeroPage5(length);
    page[2] = WriteTypeByte(0x01, params);
    PutBe16(page + 14, 150);
    const TrackPage t = trackPageOf(kind, dataForm, track);
    if (t.known) {
        page[3] = t.trackMode;
        page[4] = t.blockType;
    }
    if (!t.keepsSessionFormat)
        page[8] = t.sessionFormat;
    page[3] = leaveOpen ? static_cast<std::uint8_t>(page[3] | 0xC0) : static_cast<std::uint8_t>(page[3] & 0x3F);
    DriveTrace("%s :: WriteTrack: Mode Select\n", name);
    return modeSelect10(8 + 2 + length);
}

std::int32_t Dev_Panasonic7502::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                                            std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    DriveTrace("%s :: Write_1( %li, %li, %li )", traceName(), static_cast<long>(static_cast<std::int32_t>(lba)),
               static_cast<long>(count), static_cast<long>(blockSize));
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdb(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

std::int32_t Dev_Panasonic7502::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                           std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Panasonic7502::fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x5B, 0x01, 0x02, 0};
    const std::uint16_t closed = executeCdb(10, cdb, 0, kNone);
    char closeError[sizeof errorText_];
    std::memcpy(closeError, errorText_, sizeof closeError);
    // The drive is waited for whatever it answered; a refused close is still what is reported.
    const bool ready = waitUntilReady(kFixationPollMs);
    if (closed != 0) {
        std::memcpy(errorText_, closeError, sizeof closeError);
        lastStatus_ = closed;
        return closed;
    }
    return ready ? 0 : lastStatus_;
}

bool Dev_Panasonic7502::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    if (!daoListUsable(*tracks))
        return false;
    if (readDiscInformation() != 0 || readIncompleteTrack() != 0)
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    if (selectDaoPage(params, pageLength(), multisession, tracks->discMode) != 0)
        return false;
    if (const std::uint32_t settle = daoPageSettleMs())
        tavu::win32::sleep(settle);
    if (!sendDaoCueSheet(*tracks, false))
        return false;

    const TrackEntry& first = tracks->entries[0];
    std::int32_t at = MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap);
    std::memset(transferBuffer_, 0, std::size_t(kPregapPiece) * kRawBlockBytes);
    const bool checked = checksPregapWrites();
    for (std::int32_t piece = 0; piece < kPregapPieces; ++piece, at += kPregapPiece)
        if (writeBlocks(static_cast<std::uint32_t>(at), kPregapPiece, 0, kRawBlockBytes) != 0 && checked)
            return false;
    return true;
}

bool Dev_Panasonic7502::endDao(TrackList*)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone) == 0;
}

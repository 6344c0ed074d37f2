#include "drives/Dev_Yamaha400.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kModeSenseBytes = 68;
constexpr std::uint8_t kPageLength = 0x36;
// Reply offsets: 4-byte header, 8-byte block descriptor, page 5 from byte 12.
constexpr std::size_t kPage = 12;

std::uint8_t WriteTypeByte(std::uint8_t type, const WriteParameters& p)
{
    return static_cast<std::uint8_t>(type | (p.testWrite ? 0x10 : 0) | (p.underrunProtection ? 0x40 : 0));
}

} // namespace

std::atomic<bool> Dev_Yamaha400::daoTestWriteFlag{false};

Dev_Yamaha400::Dev_Yamaha400(ScsiManager* manager) : Line7502Recorder(manager, 4) {}
Dev_Yamaha400::Dev_Yamaha400(ScsiManager* manager, std::uint16_t speed) : Line7502Recorder(manager, speed) {}
Dev_Yamaha400::~Dev_Yamaha400() = default;

bool Dev_Yamaha400::closesInTestWrite() const { return false; }

std::uint16_t Dev_Yamaha400::ejectTray()
{
    const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, 2, 0};
    executeCdb(6, cdb, 0, kNone);
    return 0;
}

bool Dev_Yamaha400::canLoadTray() { return inquiryData_[22] == 't'; }

std::int32_t Dev_Yamaha400::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x05, 0, 0xFF, 0};
    if (executeCdb(6, cdb, kModeSenseBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 6)
        lastStatus_ = 0;
    if (lastStatus_ == 0) {
        const std::uint8_t* r = transferBuffer_;
        out->testWrite = r[14] >> 4 & 1;
        out->underrunProtection = r[14] >> 6 & 1;
        out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
        out->mediumFlags[1] = r[1] >> 7 & 1;
        out->mediumFlags[2] = r[1] >> 2 & 1;
        out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (r[3] >> 2 & 1));
        out->mediumFlags[4] = r[1] >> 6 & 1;
        const int low = r[1] & 3;
        out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
        out->pauseSeconds = static_cast<std::uint16_t>((r[26] << 8 | r[27]) / 75);
    }
    out->speedCode = static_cast<std::int16_t>(SpeedFactorToCode(m_Speed));
    return lastStatus_;
}

void Dev_Yamaha400::editReplyForSelect()
{
    std::uint8_t* r = transferBuffer_;
    r[0] = 0;
    r[3] = 8;
    r[8] = 0;
    r[kPage] = 0x05;
    r[kPage + 5] = 0;
    r[kPage + 6] = 0;
}

std::int32_t Dev_Yamaha400::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    WriteParameters scratch{};
    const std::int32_t status = getWriteParameters(0, &scratch);
    if (status != 0)
        return status;
    editReplyForSelect();
    std::uint8_t* r = transferBuffer_;
    PutBe24(r + 9, in->blockLength);
    r[kPage + 2] = WriteTypeByte(0x01, *in);
    PutBe16(r + kPage + 14, std::uint32_t(in->pauseSeconds) * 75);
    if (modeSelect6() != 0)
        return lastStatus_;
    m_Speed = static_cast<std::uint16_t>(NormalizeSpeedFactor(in->speedCode));
    return setSpeed(m_Speed) ? 0 : -1;
}

std::int32_t Dev_Yamaha400::readToc(std::uint16_t format, std::uint8_t track)
{
    const bool sessions = format == 0x40;
    if (sessions) {
        std::memset(sessionData_, 0, sizeof sessionData_);
        sessionData_[3] = 1;
        sessionData_[4] = 1;
    } else {
        std::memset(tocData_, 0, sizeof tocData_);
    }
    std::uint8_t cdb[10] = {0x43, 0, static_cast<std::uint8_t>(sessions ? 0x01 : 0x00), 0, 0, 0, track};
    PutBe16(cdb + 7, kTocReadBytes);
    if (executeCdb(10, cdb, kTocReadBytes, kIn) == 0) {
        const std::uint8_t* r = transferBuffer_;
        const std::uint32_t last = r[3];
        if (format == 0) {
            std::memcpy(tocData_, r, kTocReadBytes);
        } else if (format == 0xC0) {
            std::memcpy(extraTocData_, r, kTocReadBytes);
        } else if (sessions && last >= 1 && last <= 99) {
            // The table has room for sessions 1 to 99 only: another count would write past it.
            std::memset(sessionData_ + 4, 0, 800);
            for (std::uint32_t i = 0; i < 100; ++i)
                sessionData_[4 + 8 * i] = static_cast<std::uint8_t>(i + 1);
            sessionData_[2] = static_cast<std::uint8_t>(last);
            sessionData_[3] = static_cast<std::uint8_t>(last + 1);
            std::memcpy(sessionData_ + 8 * last, r + 8, 4);
            sessionData_[8 * last - 2] = r[6];
        }
    }
    lastStatus_ = 0;
    return 0;
}

std::int32_t Dev_Yamaha400::getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    if (testUnitReady() != 0)
        return -1;
    std::memset(transferBuffer_, 0, 28);
    const std::uint8_t cdb[10] = {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    if (executeCdb(10, cdb, 28, kIn) != 0)
        return senseData_[12] == 0x64 ? 0 : -1;
    return static_cast<std::int32_t>(Be32(transferBuffer_ + 12));
}

std::int32_t Dev_Yamaha400::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                       std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t leaveOpen)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    editReplyForSelect();
    std::uint8_t* r = transferBuffer_;
    std::memset(r + 4, 0, 8);
    std::uint8_t* page = r + kPage;
    page[2] = WriteTypeByte(0x01, params);
    const TrackPage t = trackPageOf(kind, dataForm, track);
    PutBe24(r + 9, t.blockLength);
    if (t.known) {
        page[3] = t.trackMode;
        page[4] = t.blockType;
    }
    if (!t.keepsSessionFormat)
        page[8] = t.sessionFormat;
    page[3] = leaveOpen ? static_cast<std::uint8_t>(page[3] | 0xC0) : static_cast<std::uint8_t>(page[3] & 0x3F);
    return modeSelect6();
}

std::int32_t Dev_Yamaha400::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || count > 0xFFFF || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = 65535;
    }
    DriveTrace("Dev_Yamaha400 :: Write_1( %li, %li, %li )", static_cast<long>(static_cast<std::int32_t>(lba)),
               static_cast<long>(count), static_cast<long>(blockSize));
    std::uint8_t cdb[12] = {0xAA, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 8, static_cast<std::uint32_t>(count));
    return executeCdbRetry(12, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

std::int32_t Dev_Yamaha400::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                                       std::uint8_t)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone);
}

std::int32_t Dev_Yamaha400::fixation(std::uint8_t, std::uint8_t, std::uint8_t multisession, std::uint8_t)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    editReplyForSelect();
    std::uint8_t* page = transferBuffer_ + kPage;
    page[3] = multisession ? static_cast<std::uint8_t>(page[3] | 0xC0) : static_cast<std::uint8_t>(page[3] & 0x3F);
    if (modeSelect6() != 0)
        return lastStatus_;
    if (params.testWrite && !closesInTestWrite())
        return lastStatus_;
    const std::uint8_t cdb[10] = {0x5B, 0, 0x02, 0};
    return executeCdb(10, cdb, 0, kNone);
}

bool Dev_Yamaha400::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    if (!daoListUsable(*tracks))
        return false;
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    daoTestWriteFlag = params.testWrite != 0;
    if (selectDaoPage(params, kPageLength, multisession, tracks->discMode) != 0)
        return false;
    if (!sendDaoCueSheet(*tracks, true))
        return false;
    // The drive writes the pregap itself; the command only says where and how long. Its answer
    // is not what decides the run.
    const TrackEntry& first = tracks->entries[0];
    std::uint8_t cdb[12] = {0xAA, 0};
    PutBe32(cdb + 2, static_cast<std::uint32_t>(MsfToLba(first.start) + 150 - MsfToBlocks(first.pregap)));
    PutBe16(cdb + 8, 150);
    executeCdb(12, cdb, 0, kOut);
    return true;
}

bool Dev_Yamaha400::endDao(TrackList*)
{
    const std::uint8_t cdb[10] = {0x35, 0};
    return executeCdb(10, cdb, 0, kNone) == 0;
}

#include "drives/Dev_MP6200S.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/HostLeadDao.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kSenseBytes = 255;
constexpr std::uint8_t kListBytes = 0x40;
constexpr std::int32_t kLeadOutPiece = 10;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 0};

// The layout counts blocks from the start of the first pregap and marks audio with 2; the
// lead-in in pieces of 10 named address 0, the first pregap block by block at its address.
const HostLeadDao::Form kForm{.cdbLength = 10,
                               .layoutBase = 150,
                               .audioType = 2,
                               .rawDiscMode = false,
                               .leadInPiece = 10,
                               .pregapPiece = 1,
                               .leadInAtZero = true};

} // namespace

const std::uint32_t* Dev_MP6200S::defaultSpeeds() const { return kDefaultSpeeds; }

bool Dev_MP6200S::canLoadTray() { return true; }
bool Dev_MP6200S::queryFlag47() { return false; }
bool Dev_MP6200S::canErase() { return true; }
bool Dev_MP6200S::canEraseQuick() { return canErase(); }
bool Dev_MP6200S::eraseDisc() { return blankPolled(0, true); }
bool Dev_MP6200S::eraseQuick() { return blankPolled(6, false); }

bool Dev_MP6200S::eraseTrack()
{
    const std::uint8_t cdb[12] = {0xA1, 0x02, 0, 0, 0, 0x01};
    return executeCdb(12, cdb, 0, kNone) == 0;
}

std::uint16_t Dev_MP6200S::readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t)
{
    if (std::uint64_t(count) * kRawBlockBytes > kTransferBufferBytes) {
        setError("%u blocks of 2352 bytes do not fit the transfer buffer", count);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[12] = {0xD8, 0};
    PutBe32(cdb + 2, lba);
    PutBe32(cdb + 6, count & 0xFFFF);
    if (executeCdb(12, cdb, count * kRawBlockBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 1)
        lastStatus_ = 0;
    return lastStatus_;
}

std::int32_t Dev_MP6200S::getFreeBlocks()
{
    const std::int32_t next = getNextWritableAddress(0, 1, 0, 0);
    if (next < 0)
        return 0;
    const std::uint8_t cdb[10] = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
    if (executeCdb(10, cdb, 8, kIn) != 0)
        return 0;
    return static_cast<std::int32_t>(Be32(transferBuffer_)) - next;
}

std::int32_t Dev_MP6200S::getWriteParameters(std::uint32_t, WriteParameters* out)
{
    const std::uint8_t cdb[6] = {0x1A, 0, 0x05, 0, kListBytes, 0};
    if (executeCdb(6, cdb, kSenseBytes, kIn) != 0 && (senseData_[2] & 0x0F) == 6)
        lastStatus_ = 0;
    if (lastStatus_ == 0) {
        const std::uint8_t* r = transferBuffer_;
        const std::uint8_t b = r[1];
        out->blockLength = static_cast<std::uint16_t>(r[10] << 8 | r[11]);
        out->mediumFlags[1] = b >> 7 & 1;
        out->mediumFlags[2] = b >> 2 & 1;
        out->mediumFlags[3] = static_cast<std::uint8_t>(1 - (r[3] >> 2 & 1));
        out->mediumFlags[4] = b >> 6 & 1;
        const int low = b & 3;
        out->trackMode = static_cast<std::int16_t>(low >= 2 ? low - 4 : low);
        out->testWrite = r[14] >> 4 & 1;
        out->underrunProtection = r[14] >> 6 & 1;
    }
    switch (m_Speed) {
    case 1: out->speedCode = 0; break;
    case 2: out->speedCode = 1; break;
    case 4: out->speedCode = 2; break;
    case 6: case 8: case 10: case 12: case 14: case 16: out->speedCode = static_cast<std::int16_t>(m_Speed); break;
    default: break;
    }
    return lastStatus_;
}

std::int32_t Dev_MP6200S::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    m_Speed = static_cast<std::uint16_t>(NormalizeSpeedFactor(in->speedCode));
    if (!setSpeed(m_Speed))
        return -1;
    WriteParameters scratch{};
    if (getWriteParameters(0, &scratch) != 0)
        return lastStatus_;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 12);
    b[3] = 8;
    PutBe24(b + 9, in->blockLength);
    b[12] = 0x05;
    b[13] = 0x32;
    b[14] = static_cast<std::uint8_t>(0x01 + (in->testWrite ? 0x10 : 0) + (in->underrunProtection ? 0x40 : 0));
    b[15] = 0x04;
    b[16] = 0x00;
    b[20] = 0;
    PutBe16(b + 26, 150);
    const std::uint8_t cdb[6] = {0x15, 0, 0, 0, kListBytes, 0};
    return executeCdb(6, cdb, kListBytes, kOut);
}

std::int32_t Dev_MP6200S::writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t,
                                     std::uint8_t, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t leaveOpen)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t* b = transferBuffer_;
    const std::uint32_t reported = Be32(b + 8) & 0xFFFFFF;
    std::uint32_t blockLength = reported;
    std::memset(b, 0, 12);
    b[3] = 8;
    b[14] = static_cast<std::uint8_t>(0x01 + (params.testWrite ? 0x10 : 0) + (params.underrunProtection ? 0x40 : 0));
    PutBe16(b + 26, 150);
    std::uint8_t* p = b + 12;
    if (kind == 4) {
        blockLength = 2352;
        p[3] = 0x00, p[4] = 0x00;
        if (track == 1)
            p[8] = 0;
    } else if (dataForm == 1) {
        blockLength = 2048;
        p[3] = 0xC4, p[4] = 0x08, p[8] = 0;
    } else if (dataForm == 2) {
        blockLength = 2048;
        p[3] = 0xC4, p[4] = 0x0A, p[8] = 0x20;
    } else if (dataForm == 3) {
        blockLength = 2324;
        p[3] = 0xC4, p[4] = 0x0C;
        if (track == 1)
            p[8] = 0x20;
    }
    PutBe24(b + 9, blockLength);
    p[3] = leaveOpen ? static_cast<std::uint8_t>(p[3] | 0xC0) : static_cast<std::uint8_t>(p[3] & 0x3F);
    const std::uint8_t cdb[6] = {0x15, 0x10, 0, 0, kListBytes, 0};
    return executeCdb(6, cdb, kListBytes, kOut);
}

std::int32_t Dev_MP6200S::fixation(std::uint8_t, std::uint8_t, std::uint8_t multisession, std::uint8_t)
{
    WriteParameters params{};
    const std::int32_t status = getWriteParameters(0, &params);
    if (status != 0)
        return status;
    std::uint8_t* b = transferBuffer_;
    b[17] = b[18] = 0;
    b[15] = multisession ? static_cast<std::uint8_t>(b[15] | 0xC0) : static_cast<std::uint8_t>(b[15] & 0x0F);
    const std::uint8_t select[6] = {0x15, 0, 0, 0, kListBytes, 0};
    if (executeCdb(6, select, kListBytes, kOut) != 0)
        return lastStatus_;
    if (params.testWrite)
        return lastStatus_;
    const std::uint8_t close[10] = {0x5B, 0, 0x02, 0, 0, 0, 0, 0, 0, 0};
    executeCdb(10, close, 0, kNone);
    return lastStatus_;
}

bool Dev_MP6200S::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0) {
        setError("No tracks to write");
        lastStatus_ = kFailedStatus;
        return false;
    }
    if (tracks->count > HostLeadDao::kMaxTracks) {
        setError("%d tracks do not fit the disc layout of this drive (at most %d)", tracks->count,
                 HostLeadDao::kMaxTracks);
        lastStatus_ = kFailedStatus;
        return false;
    }
    HostLeadDao dao(*this, kForm);
    std::uint32_t leadIn = 0;
    if (!dao.readLeadLengths(&leadIn, &leadOutLength_))
        return false;
    std::uint8_t* b = transferBuffer_;
    std::memset(b, 0, 12);
    b[1] = 0xA8;
    b[3] = 8;
    PutBe24(b + 9, kRawBlockBytes);
    const std::uint8_t select[6] = {0x15, 0x10, 0, 0, 12, 0};
    if (executeCdb(6, select, 12, kOut) != 0 || !dao.sendLayout(*tracks))
        return false;
    return dao.startWriting(tracks->entries[0], leadIn);
}

bool Dev_MP6200S::endDao(TrackList* tracks)
{
    return HostLeadDao(*this, kForm).finish(tracks, leadOutLength_, kLeadOutPiece);
}

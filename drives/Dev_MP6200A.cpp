#include "drives/Dev_MP6200A.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/HostLeadDao.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;

constexpr int kOut = 1;
constexpr std::uint32_t kRawBlockBytes = 2352;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kPageBytes = kListBytes - 8;
constexpr std::int32_t kLeadOutPiece = 10;
const std::uint32_t kDefaultSpeeds[] = {1, 2, 4, 0};

// 12-byte packets; the layout counts blocks from the start of the first pregap; lead-in in
// pieces of 10 named address 0, the first pregap block by block.
const HostLeadDao::Form kForm{.cdbLength = 12,
                               .layoutBase = 150,
                               .audioType = 0,
                               .rawDiscMode = false,
                               .leadInPiece = 10,
                               .pregapPiece = 1,
                               .leadInAtZero = true,
                               .traceLeadIn = true};

} // namespace

const std::uint32_t* Dev_MP6200A::getWriteSpeeds()
{
    const std::uint32_t* listed = ScsiDevice::getWriteSpeeds();
    return listed[0] == 0 ? kDefaultSpeeds : listed;
}

bool Dev_MP6200A::canLoadTray() { return true; }
bool Dev_MP6200A::queryFlag47() { return false; }
bool Dev_MP6200A::canErase() { return true; }
bool Dev_MP6200A::canEraseQuick() { return false; }
bool Dev_MP6200A::eraseDisc() { return blankPolled(0, true); }
bool Dev_MP6200A::eraseQuick() { return blankPolled(6, true); }
bool Dev_MP6200A::supportsDao() { return true; }
std::uint32_t Dev_MP6200A::getDataBlockSize() { return kRawBlockBytes; }
std::uint32_t Dev_MP6200A::getMode2BlockSize() { return kRawBlockBytes; }

std::int32_t Dev_MP6200A::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    ataBlockLength_ = in->blockLength;
    if (!setSpeed(static_cast<std::uint32_t>(NormalizeSpeedFactor(in->speedCode))))
        return -1;
    const std::uint8_t* drivePage = findModePage10(0x05);
    if (!drivePage)
        return -1;
    std::uint8_t page[kPageBytes];
    std::memcpy(page, drivePage, sizeof page);
    std::uint8_t* list = transferBuffer_;
    std::memset(list, 0, kListBytes);
    std::memcpy(list + 8, page, sizeof page);
    std::uint8_t* p = list + 8;
    p[0] &= 0x3F;  // PS is reserved in MODE SELECT
    p[2] = static_cast<std::uint8_t>((p[2] & 0xC0) | (in->testWrite ? 0x11 : 0x01));
    p[2] = static_cast<std::uint8_t>((p[2] & ~0x40) | (in->underrunProtection ? 0x40 : 0));
    const std::uint8_t cdb[12] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0, 0, 0};
    return executeCdb(12, cdb, kListBytes, kOut);
}

std::int32_t Dev_MP6200A::writeBlocks(std::uint32_t, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    const std::uint32_t stride = static_cast<std::uint16_t>(blockSize);
    if (count < 0 || std::uint64_t(count) * stride > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    return executeCdbRetry(10, cdb, static_cast<std::uint32_t>(count) * stride, kOut);
}

bool Dev_MP6200A::prepareDao(TrackList* tracks, std::uint32_t)
{
    DriveTrace("PrepareDAO\n");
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
    DriveTrace(" leadInLen: %ld", static_cast<long>(leadIn));
    if (!dao.sendLayout(*tracks))
        return false;
    return dao.startWriting(tracks->entries[0], leadIn);
}

bool Dev_MP6200A::endDao(TrackList* tracks)
{
    return HostLeadDao(*this, kForm).finish(tracks, leadOutLength_, kLeadOutPiece);
}

#include "drives/Dev_TEAC55S.h"

#include <cstring>

#include "driver/DriveTrace.h"
#include "drives/BigEndian.h"
#include "drives/TrackList.h"

namespace {

constexpr std::uint16_t kFailedStatus = 65535;
constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
} // namespace

std::int32_t Dev_TEAC55S::getWriteParameters(std::uint32_t pageControl, WriteParameters* out)
{
    const std::int32_t status = readTeacPages(pageControl, out);
    if (status == 0)
        out->mediumFlags[0] = transferBuffer_[98] >= 2;
    return status;
}

std::int32_t Dev_TEAC55S::setWriteParameters(const WriteParameters* in, std::uint32_t)
{
    std::uint8_t* b = transferBuffer_;
    auto header = [&](std::uint8_t length) {
        std::memset(b, 0, length);
        b[3] = 8;
        if (in->blockLength != 2336)
            b[4] = densityFor(in->blockLength, in->trackMode, false);
        PutBe24(b + 9, in->blockLength);
    };
    header(16);
    b[12] = 0x31;
    b[13] = 2;
    b[14] = static_cast<std::uint8_t>(in->speedCode == 0 ? 0 : in->speedCode == 1 ? 1 : 0xFF);
    const std::uint8_t speed[6] = {0x15, 0x10, 0, 0, 16, 0};
    executeCdb(6, speed, 16, kOut);
    header(15);
    b[12] = 0x21;
    b[13] = 1;
    b[14] = in->testWrite;
    lastPauseSeconds_ = in->pauseSeconds;
    const std::uint8_t test[6] = {0x15, 0x10, 0, 0, 15, 0};
    return executeCdb(6, test, 15, kOut);
}

void Dev_TEAC55S::sendEc()
{
    const std::uint8_t on[12] = {0xEC, 1, 0};
    executeCdb(12, on, 0, kOut);
    const std::uint8_t off[12] = {0xEC, 0, 0};
    executeCdb(12, off, 0, kOut);
}

std::int32_t Dev_TEAC55S::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a,
                                     std::uint8_t b, std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                                     std::uint8_t leaveOpen)
{
    sendEc();
    return Dev_JVC2010::writeTrack(kind, mode, track, a, b, blocks, address, flagBit1, leaveOpen);
}

std::int32_t Dev_TEAC55S::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last, std::int16_t blockSize)
{
    return writeBlocksFlagged(lba, count, last, blockSize);
}

std::int32_t Dev_TEAC55S::writeBlocksFlagged(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                                             std::int16_t blockSize)
{
    const std::uint32_t bytes = static_cast<std::uint32_t>(count) * static_cast<std::uint16_t>(blockSize);
    if (count < 0 || bytes > kTransferBufferBytes) {
        setError("%d blocks of %d bytes do not fit the transfer buffer", count, blockSize);
        return lastStatus_ = kFailedStatus;
    }
    std::uint8_t cdb[10] = {0x2A, 0};
    PutBe32(cdb + 2, lba);
    PutBe16(cdb + 7, static_cast<std::uint32_t>(count));
    cdb[9] = last ? 0 : 0x80;
    DriveTrace("Write_1( %li, %li, %s, %li )", static_cast<long>(static_cast<std::int32_t>(lba)),
               static_cast<long>(count), last ? "last" : ".", static_cast<long>(bytes));
    return executeCdbRetry(10, cdb, bytes, kOut);
}

std::int32_t Dev_TEAC55S::closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t address, std::uint8_t,
                                     std::uint8_t)
{
    std::memset(transferBuffer_, 0, 2 * 2352);
    writeBlocksFlagged(address, 2, 1, 2352);
    const std::uint16_t status = vendor12(0xE1, 0, 0);
    keptAddress_ = afterTrack_;
    return status;
}

bool Dev_TEAC55S::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    const int n = tracks->count;
    std::memset(tocItems_, 0, sizeof tocItems_);
    sendEc();
    trackCount_ = static_cast<std::int16_t>(n);
    const std::uint8_t prepare[12] = {0xE6, 0, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0x05, 0x22, 0xD8, 0, 0};
    executeCdb(12, prepare, 4, kIn);
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    params.blockLength = 2352;
    if (setWriteParameters(&params, 0) != 0)
        return false;
    const std::uint8_t sense22[6] = {0x1A, 0, 0x22, 0, 21, 0};
    if (executeCdb(6, sense22, 21, kIn) != 0)
        return false;
    std::uint8_t* r = transferBuffer_;
    r[0] = 0;
    r[1] = 0x82;
    r[3] = 8;
    r[4] = 4;
    r[5] = r[7] = 0;
    PutBe24(r + 9, 2352);
    r[16] = 2;
    const std::uint8_t select22[6] = {0x15, 0x10, 0, 0, 21, 0};
    if (executeCdb(6, select22, 21, kOut) != 0)
        return false;
    vendor12(0xE4, 0, 0x80);
    if (!describeTracks(*tracks))
        return false;
    sendTocItems(n);
    return writeFirstPregap();
}

bool Dev_TEAC55S::endDao(TrackList*)
{
    const std::uint8_t sync[10] = {0x35, 0};
    return executeCdb(10, sync, 0, kNone) == 0;
}

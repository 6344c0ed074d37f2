#include "drives/Dev_HP3200.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver/DriveTrace.h"
#include "drives/TrackList.h"

namespace {
constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kNone = 2;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kInfoBytes = 256;
} // namespace

Dev_HP3200::Dev_HP3200(ScsiManager* manager) : Dev_Delta(manager), raw_(*this) {}
Dev_HP3200::~Dev_HP3200() = default;

bool Dev_HP3200::canErase() { return true; }
bool Dev_HP3200::canEraseQuick() { return false; }

bool Dev_HP3200::eraseDisc() { return blankPolled(0, true); }

bool Dev_HP3200::eraseQuick() { return blankPolled(6, false); }

std::int32_t Dev_HP3200::setWriteParameters(const WriteParameters* in, std::uint32_t save)
{
    raw_.savedParameters() = *in;
    DriveTrace("WriteSpeeed: %d\n", in->speedCode);
    return Dev_ATAPIRecorder::setWriteParameters(in, save);
}

std::uint16_t Dev_HP3200::readDiscInformation(std::uint8_t allocation, std::uint32_t bytes)
{
    const std::uint8_t cdb[10] = {0x51, 0, 0, 0, 0, 0, 0, 0, allocation, 0};
    return executeCdb(10, cdb, bytes, kIn);
}

std::int32_t Dev_HP3200::writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a,
                                    std::uint8_t b, std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                                    std::uint8_t leaveOpen)
{
    for (int i = 0; i < 2; ++i) {
        DriveTrace("testCD: READ DISC INFORMATION\n");
        // A disc the drive cannot describe is no disc to start a track on.
        if (const std::uint16_t status = readDiscInformation(0x22, kInfoBytes))
            return status;
    }
    return Dev_ATAPIRecorder::writeTrack(kind, mode, track, a, b, blocks, address, flagBit1, leaveOpen);
}

std::int32_t Dev_HP3200::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    return raw_.writeBlocks(lba, count, blockSize);
}

bool Dev_HP3200::supportsDao() { return true; }

void Dev_HP3200::probe()
{
    DriveTrace("testCD: READ DISC INFORMATION\n");
    if (readDiscInformation(0, kInfoBytes) != 0)
        return;
    DriveTrace("testCD: READ DISC INFORMATION\n");
    if (readDiscInformation(0, kInfoBytes) != 0)
        return;
    DriveTrace("testCD: MODE SENSE\n");
    const std::uint8_t sense1[10] = {0x5A, 0, 0x01, 0, 0, 0, 0, 0, 0xFF, 0};
    if (executeCdb(10, sense1, 255, kIn) != 0)
        return;
    DriveTrace("testCD: READ TOC\n");
    const std::uint8_t toc[10] = {0x43, 0, 0, 0, 0, 0, 0xAA, 0, 12, 0};
    if (executeCdb(10, toc, 12, kIn) != 0)
        return;
    for (int round = 0; round < 2; ++round) {
        DriveTrace("testCD: READ DISC INFO\n");
        if (readDiscInformation(24, 24) != 0)
            return;
        const std::uint8_t sense5[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 72, 0};
        if (executeCdb(10, sense5, 72, kIn) != 0)
            return;
        DriveTrace("testCD: MODE SELECT\n");
        std::uint8_t page[52];
        std::memcpy(page, transferBuffer_ + 8, sizeof page);
        std::memset(transferBuffer_, 0, kListBytes);
        std::memcpy(transferBuffer_ + 8, page, sizeof page);
        std::uint8_t* p = transferBuffer_ + 8;
        p[0] = 0x05;
        p[1] = 0x32;
        p[2] = static_cast<std::uint8_t>((p[2] & ~0x3E) | 0x01);
        p[3] = p[4] = 0;
        p[14] = 0;
        p[15] = 150;
        const std::uint8_t select[10] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0};
        if (executeCdb(10, select, kListBytes, kOut) != 0)
            return;
        DriveTrace("testCD: READ TRACK INFO\n");
        const std::uint8_t info[10] = {0x52, 1, 0, 0, 0, 0xFF, 0, 0, 24, 0};
        if (executeCdb(10, info, 24, kIn) != 0)
            return;
    }
}

void Dev_HP3200::dump(const char* begin, const char* end, std::uint32_t bytes)
{
    DriveTrace("%s", begin);
    std::string line;
    char text[8];
    for (std::uint32_t i = 0; i < bytes; ++i) {
        if (i % 8 == 7)
            line += "\n";
        std::snprintf(text, sizeof text, "%02x ", transferBuffer_[i]);
        line += text;
    }
    DriveTrace("%s", line.c_str());
    DriveTrace("%s", end);
}

bool Dev_HP3200::prepareDao(TrackList* tracks, std::uint32_t multisession)
{
    DriveTrace("PrepareDAO: Das ist die Klasse Dev_HP3200\n");
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    probe();
    probe();
    const std::uint8_t info[10] = {0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0};
    if (executeCdb(10, info, 28, kIn) != 0)
        return false;
    if (!waitUntilReady(20000))
        return false;
    dump("Beginn TRACK INFO Block", "Ende TRACK INFO Block", kInfoBytes);
    const std::uint8_t start[6] = {0x1B, 0, 0, 0, 0x01, 0};
    executeCdb(6, start, 0, kNone);
    if (!waitUntilReady(20000))
        return false;
    readDiscInformation(0x22, 0x22);
    dump("Beginn DISC INFO Block", "Ende DISC INFO Block", kInfoBytes);
    const std::uint8_t sense5[10] = {0x5A, 0, 0x05, 0, 0, 0, 0, 0, 0x48, 0};
    executeCdb(10, sense5, 0x48, kIn);
    const RawDaoWriter::Outcome o = raw_.prepare(nullptr, tracks, multisession);
    if (o == RawDaoWriter::Outcome::WriteFailed) {
        char kept[sizeof errorText_];
        std::memcpy(kept, errorText_, sizeof kept);
        closeTrack(0, 0, 0, 0, 0, 0);
        std::memcpy(errorText_, kept, sizeof kept);
    }
    return o == RawDaoWriter::Outcome::Done;
}

bool Dev_HP3200::endDao(TrackList* tracks) { return raw_.end(tracks); }

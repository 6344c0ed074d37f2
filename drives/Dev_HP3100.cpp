#include "drives/Dev_HP3100.h"

#include <cstring>

#include "drives/MsfAddress.h"
#include "drives/TrackList.h"

namespace {
constexpr int kOut = 1;
constexpr std::uint32_t kListBytes = 60;
constexpr std::uint32_t kClearedBytes = 65000;
} // namespace

bool Dev_HP3100::canErase() { return true; }
bool Dev_HP3100::canEraseQuick() { return false; }

bool Dev_HP3100::eraseDisc() { return blankPolled(0, true); }

bool Dev_HP3100::eraseQuick() { return blankPolled(6, false); }

std::int32_t Dev_HP3100::writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t, std::int16_t blockSize)
{
    return sendWrite10(lba, count, blockSize);
}

bool Dev_HP3100::prepareDao(TrackList* tracks, std::uint32_t)
{
    if (!tracks || tracks->count <= 0 || tracks->count > TrackList::kMaxEntries)
        return false;
    setTransferLength(kClearedBytes);
    std::memset(transferBuffer_, 0, kClearedBytes);
    WriteParameters params{};
    if (getWriteParameters(0, &params) != 0)
        return false;
    // Without page 5 nothing is prepared: the blocks would follow no cue sheet.
    const std::uint8_t* page = findModePage10(0x05);
    if (!page) {
        if (lastStatus_ == 0) {
            setError("The drive gave no write parameters page");
            lastStatus_ = 65535;
        }
        return false;
    }
    std::uint8_t saved[52];
    std::memcpy(saved, page, sizeof saved);
    std::memset(transferBuffer_, 0, kListBytes);
    std::memcpy(transferBuffer_ + 8, saved, sizeof saved);
    transferBuffer_[8] &= 0x3F;
    const std::uint16_t mode = tracks->discMode;
    transferBuffer_[16] = mode == 2 || mode == 3 ? 0x20 : mode == 4 ? 0x10 : 0x00;
    const std::uint8_t select[12] = {0x55, 0x10, 0, 0, 0, 0, 0, 0, kListBytes, 0, 0, 0};
    if (executeCdb(12, select, kListBytes, kOut) != 0)
        return false;
    const std::uint32_t length = buildCueSheet(*tracks);
    const TrackEntry& first = tracks->entries[0];
    const std::int32_t pregap = MsfToBlocks(first.pregap);
    return sendCueSheetAndPregap(length, MsfToLba(first.start) + 150 - pregap, pregap);
}

/*
 * Completes raw sectors one at a time for a position that it tracks together with the mode of the
 * track there. Seek sets the position, EncodeSector fills in the caller's buffer for it, and Next
 * moves on by one, with findTrack looking up the track on each move.
 */
#include "format/RawSectorEncoder.h"

#include "device/SectorCodes.h"
#include "disc/SectorFormat.h"

namespace orbx {

namespace {
constexpr std::uint32_t kSubmodeByte = 18;
constexpr std::uint8_t kForm2Bit = 0x20;
} // namespace

RawSectorEncoder::RawSectorEncoder(const SessionLayout& layout, std::int32_t origin) : layout_(CopyLayout(layout))
{
    // Only starts are addresses; pregaps and lengths stay. With origin 1000, a track at 1150 moves
    // to 150.
    for (std::int32_t i = 0; i < layout_->trackCount; ++i)
        layout_->track(std::uint32_t(i)).start -= origin;
    if (layout_->trackCount > 0) {
        const SessionTrackEntry& first = layout_->track(0);
        lba_ = first.start - first.pregap;
        mode_ = first.trackMode;
    }
}

void RawSectorEncoder::Seek(std::int32_t lba)
{
    hint_ = 0;
    moveTo(lba);
}

bool RawSectorEncoder::Next()
{
    return moveTo(lba_ + 1);
}

bool RawSectorEncoder::moveTo(std::int32_t lba)
{
    lba_ = lba;
    const std::int32_t t = findTrack(lba);
    if (t < 0)
        return false;
    mode_ = layout_->track(std::uint32_t(t)).trackMode;
    return true;
}

std::int32_t RawSectorEncoder::findTrack(std::int32_t lba)
{
    const std::int32_t count = layout_->trackCount;
    for (std::int32_t k = 0; k < count; ++k) {
        // Starting at the last hit finds the track at once in sequential use. With 3 tracks and
        // hint 2 the order is 2, 0, 1.
        const std::int32_t i = (hint_ + k) % count;
        const SessionTrackEntry& t = layout_->track(std::uint32_t(i));
        if (std::int64_t(t.start) - t.pregap <= lba && lba < std::int64_t(t.start) + t.length) {
            hint_ = i;
            return i;
        }
    }
    return -1;
}

void RawSectorEncoder::EncodeSector(std::uint8_t* sector) const
{
    switch (mode_) {
    case track_type::Mode1:
        WriteSectorHeader(sector, lba_, 1);
        EncodeMode1Sector(sector);
        break;
    case track_type::Mode2:
        WriteSectorHeader(sector, lba_, 2);
        if (sector[kSubmodeByte] & kForm2Bit)
            EncodeMode2Form2Sector(sector);
        else
            EncodeMode2Form1Sector(sector);
        break;
    default:
        break;
    }
}

} // namespace orbx

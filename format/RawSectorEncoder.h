#pragma once
// Completes the raw 2352-byte sectors of a session while they are copied: sync, header and
// error-correction bytes for data sectors, which raw sectors made from user data carry
// blank. Audio sectors (and those outside every track) are left as they are.
#include "driver/SessionLayout.h"

#include <cstdint>

namespace orbx {

class RawSectorEncoder {
public:
    // Copies the layout, its addresses moved by -origin so that the header of the sector at
    // address origin reads 00:02:00; the position is the first track's pregap.
    RawSectorEncoder(const SessionLayout& layout, std::int32_t origin);

    // The position (in moved addresses), and the mode of the track that holds it; the mode
    // stays when no track holds it.
    void Seek(std::int32_t lba);
    // Completes the sector at the position by the mode: mode 1 header and EDC/ECC; mode 2
    // header, then form 2 when the submode's form bit (byte 18, 0x20) is set, else form 1.
    void EncodeSector(std::uint8_t* sector) const;
    // On to the next address; true when a track holds it.
    bool Next();

    std::int32_t lba() const { return lba_; }
    std::int32_t mode() const { return mode_; }

private:
    // The index of the track whose pregap or data holds lba, searched from the hint round
    // once; -1 for none.
    std::int32_t findTrack(std::int32_t lba);
    bool moveTo(std::int32_t lba);

    SessionLayoutPtr layout_;
    std::int32_t lba_ = 0;
    std::int32_t mode_ = 0;
    std::int32_t hint_ = 0;
};

} // namespace orbx

#pragma once
// The HP 3100: the Delta cue-sheet method with the session format from the list's disc mode,
// the first pregap written where the list says, and the full and session erase.
#include <cstdint>

#include "drives/Dev_Delta.h"

class Dev_HP3100 : public Dev_Delta {
public:
    using Dev_Delta::Dev_Delta;
    ~Dev_HP3100() override = default;

    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62: no trace
    // True without sending anything when the drive has no page 5.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
};

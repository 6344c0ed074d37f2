#pragma once
// The MP 6200S: the Yamaha 400's track-at-once with its own write parameters (MODE
// SENSE/SELECT(6) of page 5, without PF where the drive wants it), a vendor CD-DA read and
// free space from READ CAPACITY; disc at once by the layout of 0xED, with the host writing
// the lead-in, the first pregap and the lead-out as 2352-byte blocks.
#include <cstdint>

#include "drives/Dev_Yamaha400.h"

class Dev_MP6200S : public Dev_Yamaha400 {
public:
    using Dev_Yamaha400::Dev_Yamaha400;
    ~Dev_MP6200S() override = default;

    // 12-byte 0xD8 of 2352-byte blocks; a recovered error counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // READ CAPACITY (byte 9 = 0x40) minus the next writable address; 0 when either is unknown.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool canLoadTray() override;                                         // slot 38: true
    bool queryFlag47() override;                                         // slot 47: false
    // Page 5 by MODE SENSE(6); the speed code from m_Speed.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // The speed first, then page 5 for track at once by MODE SELECT(6) without PF.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: canErase
    bool eraseDisc() override;                                           // slot 52
    // BLANK of the last session (type 6), polled every 10 s.
    bool eraseQuick() override;                                          // slot 53
    // BLANK of the last track (type 2), waited for.
    bool eraseTrack() override;                                          // slot 54
    // Page 5 with the track's block length, mode and data block type (MODE SELECT(6), PF).
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t leaveOpen) override;  // slot 59
    // Page 5's multisession bits (MODE SELECT(6) without PF), then CLOSE TRACK/SESSION unless
    // test writing.
    std::int32_t fixation(std::uint8_t kind, std::uint8_t dataForm, std::uint8_t multisession,
                          std::uint8_t track) override;                  // slot 64
    // 0xEE, the 12-byte block descriptor of 2352 bytes, the layout (0xED), the lead-in in
    // pieces of 10 and the first pregap block by block. At most 12 tracks: the layout's
    // length is one byte.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // The lead-out in pieces of 10 from the block after the last track, then SYNCHRONIZE CACHE.
    bool endDao(TrackList* tracks) override;                             // slot 70

    std::uint32_t leadOutLength() const { return leadOutLength_; }

protected:
    // 1, 2: the list of slot 20 without a registry list.
    const std::uint32_t* defaultSpeeds() const override;

private:
    std::uint32_t leadOutLength_ = 0;
};

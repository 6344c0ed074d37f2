#pragma once
// The MP 6200A: the generic ATAPI recorder with writes at the drive's position and disc at
// once by the layout of 0xED, which it takes, like 0xEE, as 12-byte packets; the host writes
// the lead-in, the first pregap and the lead-out.
#include <cstdint>

#include "drives/Dev_ATAPIRecorder.h"

class Dev_MP6200A : public Dev_ATAPIRecorder {
public:
    using Dev_ATAPIRecorder::Dev_ATAPIRecorder;
    ~Dev_MP6200A() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    bool canLoadTray() override;                                         // slot 38: true
    bool queryFlag47() override;                                         // slot 47: false
    // The speed, then the drive's own page 5 with byte 2 for test write and underrun
    // protection, by a MODE SELECT(10) in a 12-byte packet.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    // BLANK of the whole disc, polled.
    bool eraseDisc() override;                                           // slot 52
    // BLANK of the last session (type 6), polled.
    bool eraseQuick() override;                                          // slot 53
    // WRITE(10) at the drive's position (address field 0).
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    bool supportsDao() override;                                         // slot 68: true
    // 0xEE, the layout (0xED), the lead-in in pieces of 10 blocks and the first pregap block
    // by block. At most 12 tracks: the layout's length is one byte.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // The lead-out in pieces of 10 blocks, then SYNCHRONIZE CACHE.
    bool endDao(TrackList* tracks) override;                             // slot 70
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2352
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2352

    std::uint32_t leadOutLength() const { return leadOutLength_; }

private:
    std::uint32_t leadOutLength_ = 0;
};

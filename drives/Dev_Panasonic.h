#pragma once
// The Panasonic SCSI recorder: 0xE9 reports the next track's number and where its pregap
// starts, 0xE2 starts a track (after pages 0x23 and 0x24 for the disc's first track), WRITE(6)
// carries the blocks without an address, 0xE3 fixes the disc and 0xD4 reads audio. Its write
// parameters sit in pages 0x20 (speed) and 0x23 (test write).
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_Panasonic : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_Panasonic() override = default;

    // The registry's list, else 1, 2.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 2
    // 12-byte 0xD4 of 2352-byte blocks; a recovered error counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // The reported pregap start + 150: the track's first block; -1 on failure.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // 0xE9 for the track number, the write parameters, pages 0x23 and 0x24 before track 1,
    // then 0xE2; -1 when one of the reads fails.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // WRITE(6) with the count and no address; a failure without additional sense code counts
    // as written. A count of 0 sends nothing: WRITE(6) would read it as 256 blocks.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xE3, byte 8 = 1 leaving the disc open; a closing fixation that was accepted waits until
    // the drive is ready again.
    std::int32_t fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track) override;  // slot 64

    // The most blocks one WRITE(6) carries.
    static constexpr std::int32_t kMaxBlocksPerWrite = 255;

private:
    // 0xE9 into the transfer buffer: byte 3 the next track, bytes 4-7 its pregap's start.
    std::int32_t readNextTrack();
};

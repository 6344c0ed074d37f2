#pragma once
// The Yamaha 100 SCSI recorder: track-at-once with the vendor commands 0xE2 (next writable
// address), 0xE5 (track information), 0xE6 (start a track) and 0xE9 (fixation); disc-at-once
// with page 0x32, a vendor cue sheet sent by 0xEA, 0xE6, and the host writing the first pregap.
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_Yamaha100 : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_Yamaha100() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    // 12-byte 0xD8 of 2352-byte blocks; a recovered error counts as read.
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    bool canLoadTray() override;                                         // slot 38: false
    // MODE SENSE(6) of all pages: speed and test write in byte 71, disc type in byte 75.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // The pages read back with bytes 71, 75 and the block length changed: 80 bytes.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // 0xE5: the 19 bytes of the reply become the track record (kept on failure).
    std::int32_t readTocEntry(std::uint8_t track) override;              // slot 55
    // 0xE2 for the track kind and mode; -1 on failure.
    std::int32_t getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t c, std::int32_t) override;  // slot 58
    // 0xE6 with the track code in byte 6 and the fourth argument in byte 9.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t byte9, std::uint8_t extra,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // WRITE(10) at lba, sent again while the drive reports sense key 9 (for at most
    // kReadyWaitLimitMs, a short sleep between the tries).
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xE9, its status ignored; a closing fixation waits until the drive is ready again.
    std::int32_t fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track) override;  // slot 64
    bool queryFlag67() override;                                         // slot 67: true
    bool supportsDao() override;                                         // slot 68: true
    // Page 0x32, the cue sheet (0xEA), 0xE6, then the first pregap from -150 on.
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // SYNCHRONIZE CACHE; true when accepted.
    bool endDao(TrackList* tracks) override;                             // slot 70

    // How long writes are sent again for (the ready-wait limit of every recorder).
    static constexpr std::uint32_t kBusyLimitMs = kReadyWaitLimitMs;
    // Pause between the tries of a WRITE the drive answers with sense key 9.
    static constexpr std::uint32_t kBusyRetryMs = 1000;
    // A cue sheet has a lead-in, two entries per track and a lead-out.
    static constexpr int kMaxDaoTracks = 99;
};

#pragma once
// The Plasmon SCSI recorder: the vendor commands of the IMS 521 for the tray (0xE7) and the
// fixation (0xE9), 0xE2 for the next writable address, 0xE5 for a track and 0xE6 to start one
// as the Yamaha 100 sends them, WRITE(10) at the block's address, and write parameters in
// pages 0x23 and 0x21 of MODE SENSE(10), selected without PF.
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_Plasmon : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_Plasmon() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint16_t ejectTray() override;                                  // slot 40
    std::uint16_t loadTray() override;                                   // slot 41
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Page 0x23 alone, then the pages again, with page 0x21 when withPage21 is set.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t withPage21) override;  // slot 49
    // 0xE5 into the track record (kept on failure), its length raised by 2.
    std::int32_t readTocEntry(std::uint8_t track) override;              // slot 55
    // Formats 0 and 0xC0 in byte 9; 0x40 copies the session table and lowers every session
    // address but the last by 150. Always 0.
    std::int32_t readToc(std::uint16_t format, std::uint8_t track) override;  // slot 56
    // 0xE2 for the track kind and mode; -1 on failure.
    std::int32_t getNextWritableAddress(std::int32_t kind, std::int32_t mode, std::int32_t c, std::int32_t d) override;  // slot 58
    // 0xE6 with the track code in byte 6 and the fourth argument in byte 9.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t, std::uint8_t byte9, std::uint8_t extra,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, its status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xE9, the status of a refusal; a closing fixation waits until the drive is ready again.
    std::int32_t fixation(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t track) override;  // slot 64

private:
    // MODE SENSE(10) of all pages into the transfer buffer; UNIT ATTENTION counts as read.
    std::int32_t readAllPages();
};

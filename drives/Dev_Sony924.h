#pragma once
// The Sony 924 line of SCSI recorders: 0xF5 starts a track, 0xE1 carries its data by byte
// count at the drive's position, 0xF0 closes it, 0xF1 fixes the disc and 0xD8 reads audio; the
// write parameters live in a 152-byte all-pages reply. Track at once only.
#include <cstdint>

#include "drives/ScsiDevice.h"

class Dev_Sony924 : public ScsiDevice {
public:
    using ScsiDevice::ScsiDevice;
    ~Dev_Sony924() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 6
    std::uint16_t readCdda(std::uint32_t lba, std::uint32_t count, std::uint32_t flags) override;  // slot 34
    // The capacity of page 0x22 less the next writable address.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool canLoadTray() override;                                         // slot 38: false
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // trackSetup non-zero sends the track number (vendorBytes[5]) instead of the form bytes.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t trackSetup) override;  // slot 49
    // vendorBytes[1..4] of the parameters; -1 when they cannot be read.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // The parameters for the track, then 0xF5.
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t, std::uint8_t,
                            std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) override;  // slot 59
    // 0xE1 with count x blockSize in bytes 1-3; the address is the drive's.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // 0xF0 for the track.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t track, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xF1, then with waitReady 1 the wait until the drive is ready.
    std::int32_t fixation(std::uint8_t waitReady, std::uint8_t, std::uint8_t closeFlag, std::uint8_t) override;  // slot 64
    // 0xF6 with the value; nothing in the library sends it.
    virtual std::uint16_t sendVendorF6(std::uint8_t value);              // slot 75

    static constexpr std::uint8_t kReplyBytes = 152;

protected:
    // MODE SENSE(6) of all pages into the transfer buffer; sense key 6 counts as good.
    std::uint16_t readReply();
    void fillFromReply(WriteParameters* out) const;
    // The parameters into the reply in the transfer buffer.
    virtual void applyToReply(const WriteParameters& in, std::uint32_t trackSetup);
    std::uint16_t sendReply();
    // Steps of writeTrack before 0xF5; the status of the last setWriteParameters.
    std::int32_t setUpTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track);
};

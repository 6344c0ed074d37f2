#pragma once
// The generic ATAPI recorder: track-at-once writing with mode page 5, WRITE(12), READ TRACK
// INFORMATION for the next writable address, SYNCHRONIZE CACHE and CLOSE TRACK/SESSION.
#include <cstdint>

#include "drives/Dev_ATAPIReader.h"

class Dev_ATAPIRecorder : public Dev_ATAPIReader {
public:
    explicit Dev_ATAPIRecorder(ScsiManager* manager);
    ~Dev_ATAPIRecorder() override;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21
    // The common SET CD SPEED of the CD devices (x 177 in both fields).
    bool setSpeed(std::uint32_t speed) override;                         // slot 22
    // Last possible lead-out start of the disc information minus the next writable address.
    std::int32_t getFreeBlocks() override;                               // slot 35
    bool queryFlag46() override;                                         // slot 46
    bool queryFlag47() override;                                         // slot 47
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    // READ TRACK INFORMATION of the incomplete track; 0 when refused with ASC 0x64.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // Page 5 with the track's mode and block type. leaveOpen non-zero sets the multi-session
    // bits to 11b (next session allowed); 0 clears them.
    std::int32_t writeTrack(std::uint8_t form, std::uint8_t mode, std::uint8_t track, std::uint8_t a, std::uint8_t b,
                            std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;             // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE twice; the second status.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t track, std::uint32_t address,
                            std::uint8_t dataForm, std::uint8_t flagBit1) override;  // slot 63
    // CLOSE SESSION between ready waits; the 190 s the drive needs to close are waited out.
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    // Page 5 behind an 8-byte zero header in the transfer buffer, byte 2 from params.
    std::uint8_t* buildWriteParametersList(const WriteParameters& params, const std::uint8_t* drivePage);
    std::int32_t sendWriteParametersList(std::uint8_t cdbByte1 = 0x10);
};

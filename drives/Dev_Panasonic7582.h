#pragma once
// The Panasonic 7582: the generic SCSI MMC recorder that keeps its write parameters itself
// instead of asking the drive, probes the disc information before each track's page, sets the
// speed from its own table after it, reads the buffer capacity after each write, rests 10 s after
// closing a track, closes the session only after a real write and does not erase.
#include <cstdint>

#include "drives/Dev_Generic_CRD_BP4.h"

class Dev_Panasonic7582 : public Dev_Generic_CRD_BP4 {
public:
    explicit Dev_Panasonic7582(ScsiManager* manager);
    ~Dev_Panasonic7582() override;

    // The last possible lead-out less the next writable address; 0 when that is unknown.
    std::int32_t getFreeBlocks() override;                               // slot 35
    // The kept parameters (the pause in blocks); 0, no command.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Keeps in's parameters; 0, no command.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: false
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52: not supported
    bool eraseQuick() override;                                          // slot 53: not supported
    // WRITE(10) with retries, then READ BUFFER CAPACITY; the write's status.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                             std::int16_t blockSize) override;           // slot 62
    // SYNCHRONIZE CACHE, then kCloseRestMs; 0.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // CLOSE SESSION unless the kept parameters are a test write, not waited for; its status.
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t track) override;  // slot 64

    static constexpr std::uint32_t kCloseRestMs = 10000;

protected:
    // The class name; constructors of the derived classes trace their own.
    Dev_Panasonic7582(ScsiManager* manager, const char* name, bool keepsUnderrun);

    const char* traceName() const override;
    const std::uint32_t* defaultSpeeds() const override;
    std::uint32_t pauseBlocks(const WriteParameters& params) const override;
    std::uint16_t beforeTrackPage() override;
    std::uint16_t afterTrackPage(const WriteParameters& params) override;
    bool beforeDaoParameters() override;
    bool afterDaoPage(const WriteParameters& params) override;

    // The write speed (KB/s) of a speed code: 0 177, 1 354, 2 708, 6 1062, 8 1416, any other
    // 0xFF4F.
    virtual std::uint32_t codeWriteSpeed(std::int16_t speedCode) const;
    // SET CD SPEED, read 0xFFFF, write codeWriteSpeed.
    std::uint16_t sendCodeSpeed(std::int16_t speedCode);
    std::uint16_t readDiscInformation();

    const char* name_;
    bool keepsUnderrun_;
    std::uint8_t testWrite_ = 1;
    std::int8_t speedCode_ = 2;
    std::int32_t blockLength_ = 2048;
    std::int32_t pauseBlocks_ = 150;
    std::uint8_t underrunProtection_ = 0;
};

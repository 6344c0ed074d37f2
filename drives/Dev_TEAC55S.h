#pragma once
// The TEAC 55S: the TEAC with write parameters sent in two short selects, 0xEC before a track,
// continuation flags that follow the caller's last flag alone, and a disc at once that ends
// with SYNCHRONIZE CACHE.
#include <cstdint>

#include "drives/Dev_TEAC.h"

class Dev_TEAC55S : public Dev_TEAC {
public:
    using Dev_TEAC::Dev_TEAC;
    ~Dev_TEAC55S() override = default;

    std::int32_t getWriteParameters(std::uint32_t pageControl, WriteParameters* out) override;  // slot 48
    // Speed (page 0x31) and test write (page 0x21) in two MODE SELECT(6); the second status.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a, std::uint8_t b,
                            std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;             // slot 59
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                             std::int16_t blockSize) override;           // slot 62
    // Two cleared blocks at address, then 0xE1.
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t address, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    bool prepareDao(TrackList* tracks, std::uint32_t multisession) override;  // slot 69
    // SYNCHRONIZE CACHE.
    bool endDao(TrackList* tracks) override;                             // slot 70
    // WRITE(10) with byte 9 = 0x80 unless last is set.
    virtual std::int32_t writeBlocksFlagged(std::uint32_t lba, std::int32_t count, std::uint32_t last,
                                            std::int16_t blockSize);     // slot 76

private:
    void sendEc();
};

#pragma once
// The Panasonic 7585: the Panasonic 7582 whose kept parameters are also exchanged with the
// drive. Reading them takes the test write and underrun protection bits of the drive's page 05
// and the speed of its page 0x2A over the kept ones; setting them sends the speed and a page
// 05. It writes as the generic recorder and erases as it does.
#include <cstdint>

#include "drives/Dev_Panasonic7582.h"

class Dev_Panasonic7585 : public Dev_Panasonic7582 {
public:
    explicit Dev_Panasonic7585(ScsiManager* manager);
    ~Dev_Panasonic7585() override;

    // The kept parameters, then the drive's bits and speed; a unit attention counts as read.
    // The status of the last mode page read, the block keeping what was read before a refusal.
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // Keeps in's parameters, sends SET CD SPEED of the normalized factor and the track-at-once
    // page of a mode-1 track with a 150-block pause; the page's status.
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52
    bool eraseQuick() override;                                          // slot 53
    // WRITE(10) with retries, no buffer read.
    std::int32_t writeBlocks(std::uint32_t lba, std::int32_t count, std::uint32_t,
                             std::int16_t blockSize) override;           // slot 62

protected:
    Dev_Panasonic7585(ScsiManager* manager, const char* name);

    const std::uint32_t* defaultSpeeds() const override;
    // The factor that page 0x2A's current write speed (KB/s) stands for.
    virtual std::int32_t speedFactorOf(std::uint32_t kilobytesPerSecond) const;
};

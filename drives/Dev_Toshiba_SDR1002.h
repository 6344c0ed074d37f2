#pragma once
// The Toshiba SDR1002: the Panasonic 7585 at 1x to 4x that counts a speed factor as 177 KB/s
// both when it reads the drive's current write speed and when it sets the speed of a track.
#include <cstdint>

#include "drives/Dev_Panasonic7585.h"

class Dev_Toshiba_SDR1002 : public Dev_Panasonic7585 {
public:
    explicit Dev_Toshiba_SDR1002(ScsiManager* manager);
    ~Dev_Toshiba_SDR1002() override;

protected:
    const std::uint32_t* defaultSpeeds() const override;
    std::int32_t speedFactorOf(std::uint32_t kilobytesPerSecond) const override;
    // The normalized factor of the code x 177.
    std::uint32_t codeWriteSpeed(std::int16_t speedCode) const override;
};

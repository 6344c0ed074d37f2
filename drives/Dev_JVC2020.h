#pragma once
// The JVC 2020: the 2010 with its write parameters in pages 0x21, 0x22 and 0x31, the tray of
// START STOP UNIT, and speeds of 1x and 2x.
#include <cstdint>

#include "drives/Dev_JVC2010.h"

class Dev_JVC2020 : public Dev_JVC2010 {
public:
    using Dev_JVC2010::Dev_JVC2010;
    ~Dev_JVC2020() override = default;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20: always 1, 2
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 6
    // START STOP UNIT with load; sense key 6 counts as done; always 0.
    std::uint16_t loadTray() override;                                   // slot 41
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49

protected:
    std::int16_t speedFromReply(std::uint8_t value) override;
};

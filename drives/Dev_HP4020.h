#pragma once
// The HP 4020: the IMS 522 with the write parameters of the all-pages reply at the 4020's
// positions, the IMS tray, and speeds up to 4x.
#include <cstdint>

#include "drives/Dev_IMS522.h"

class Dev_HP4020 : public Dev_IMS522 {
public:
    using Dev_IMS522::Dev_IMS522;
    ~Dev_HP4020() override = default;

    // The registry's list, else 1, 2.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 2
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t withPage21) override;  // slot 49

protected:
    std::int16_t speedFromReply(std::uint8_t value) override;
    void putSpeed(std::uint8_t* list, std::int16_t speedCode) override;
};

#pragma once
// The HP 6020: the IMS 522 with the write parameters of the all-pages reply (pages 0x23 and
// 0x21), the tray of the SCSI CD devices, and speeds up to 6x.
#include <cstdint>

#include "drives/Dev_IMS522.h"

class Dev_HP6020 : public Dev_IMS522 {
public:
    using Dev_IMS522::Dev_IMS522;
    ~Dev_HP6020() override = default;

    // The registry's list, else 1, 2.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 6
    std::uint16_t ejectTray() override;                                  // slot 40
    std::uint16_t loadTray() override;                                   // slot 41
    std::int32_t getWriteParameters(std::uint32_t ignored, WriteParameters* out) override;  // slot 48
    // withPage21 non-zero adds page 0x21 (track mode, form and the vendor byte).
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t withPage21) override;  // slot 49

protected:
    std::int16_t speedFromReply(std::uint8_t value) override;
    void putSpeed(std::uint8_t* list, std::int16_t speedCode) override;
};

#pragma once
// The TEAC SCSI recorders of the JVC command set: write parameters in pages 0x21 and 0x31 of a
// 107-byte reply, closing a track by 0xE1 and 0xE4, and speeds up to 4x.
#include <cstdint>

#include "drives/Dev_JVC2010.h"

class Dev_TEAC : public Dev_JVC2010 {
public:
    explicit Dev_TEAC(ScsiManager* manager);
    ~Dev_TEAC() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::uint16_t loadTray() override;                                   // slot 41: START STOP UNIT
    std::int32_t getWriteParameters(std::uint32_t pageControl, WriteParameters* out) override;  // slot 48
    std::int32_t setWriteParameters(const WriteParameters* in, std::uint32_t save) override;  // slot 49
    std::int32_t closeTrack(std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint8_t,
                            std::uint8_t) override;                      // slot 63
    // 0xED with the bytes 12 34 56; nothing in the library sends it.
    virtual bool sendVendorED();                                         // slot 75

protected:
    std::int32_t readTeacPages(std::uint32_t pageControl, WriteParameters* out);
};

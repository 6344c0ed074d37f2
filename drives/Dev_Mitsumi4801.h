#pragma once
// The Mitsumi 4801: raw disc at once; no erasing, and tracks and closing as the generic ATAPI
// recorder writes them (page 5 as the drive reports it).
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Mitsumi4801 : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Mitsumi4801() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    bool canErase() override;                                            // slot 50: false
    bool canEraseQuick() override;                                       // slot 51: false
    bool eraseDisc() override;                                           // slot 52: not supported
    bool eraseQuick() override;                                          // slot 53: not supported
    std::int32_t writeTrack(std::uint8_t kind, std::uint8_t mode, std::uint8_t track, std::uint8_t a, std::uint8_t b,
                            std::int32_t blocks, std::int32_t address, std::uint8_t flagBit1,
                            std::uint8_t leaveOpen) override;             // slot 59
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_Mitsumi4801"; }
};

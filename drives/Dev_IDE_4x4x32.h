#pragma once
// The IDE 4x4x32 rewriter: raw disc at once; closing waits out 190 s as the USB Mitsumi does.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_IDE_4x4x32 : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_IDE_4x4x32() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_IDE_4x4x32"; }
};

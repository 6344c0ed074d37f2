#pragma once
// The USB Mitsumi 4804: raw disc at once; closing waits out the 190 s the drive needs.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Mitsumi4804USB : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Mitsumi4804USB() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_Mitsumi4804USB"; }
};

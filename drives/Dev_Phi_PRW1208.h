#pragma once
// The Philips PCRW1208: raw disc at once; closing closes a test write too.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Phi_PRW1208 : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Phi_PRW1208() override = default;

    // The registry's list, else 1, 2, 4, 6, 8, 10, 12.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_Phi_PRW1208"; }
};

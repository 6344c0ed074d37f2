#pragma once
// The Cyber CW018: raw disc at once; closing sends page 5 with the session bits first.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Cyber_CW018 : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Cyber_CW018() override = default;

    // The registry's list, else 1, 2, 4, 6, 8.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_Cyber_CW018"; }
};

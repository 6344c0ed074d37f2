#pragma once
// The Waitec Shuttle: raw disc at once; closing sends CLOSE SESSION and does not wait for it.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Waitec_Shuttle : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Waitec_Shuttle() override = default;

    // The registry's list, else 1, 2, 4, 6, 8.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64

protected:
    const char* className() const override { return "Dev_Waitec_Shuttle"; }
};

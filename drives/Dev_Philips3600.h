#pragma once
// The Philips 3600: raw disc at once with the lead-in written by the host, its own next
// writable address, and a closing that sends nothing in a test write.
#include <cstdint>

#include "drives/PhilipsRawRecorder.h"

class Dev_Philips3600 : public PhilipsRawRecorder {
public:
    using PhilipsRawRecorder::PhilipsRawRecorder;
    ~Dev_Philips3600() override = default;

    // The registry's list, else 1, 2, 4.
    const std::uint32_t* getWriteSpeeds() override;                      // slot 20
    // READ TRACK INFORMATION of the incomplete track, asked twice; 0 when refused with ASC 0x64.
    std::int32_t getNextWritableAddress(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override;  // slot 58
    // CLOSE SESSION with Immed between ready waits; a test write sends nothing and gives 0.
    std::int32_t fixation(std::uint8_t, std::uint8_t, std::uint8_t c, std::uint8_t track) override;  // slot 64
    std::uint32_t getDataBlockSize() override;                           // slot 71: 2048
    std::uint32_t getMode2BlockSize() override;                          // slot 72: 2336

protected:
    const char* className() const override { return "Dev_Philips3600"; }
};

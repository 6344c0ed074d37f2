#pragma once
// The generic ATAPI recorder with a fixed speed list and default and no tray loading.
#include <cstdint>

#include "drives/Dev_ATAPIRecorder.h"

class Dev_Sony928 : public Dev_ATAPIRecorder {
public:
    using Dev_ATAPIRecorder::Dev_ATAPIRecorder;
    ~Dev_Sony928() override = default;

    const std::uint32_t* getWriteSpeeds() override;                      // slot 20: {1, 2}
    std::uint32_t getDefaultSpeed() override;                            // slot 21: 8
    bool canLoadTray() override;                                         // slot 38: false
};

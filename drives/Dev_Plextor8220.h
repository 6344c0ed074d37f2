#pragma once
// The Plextor 8220: the 412 with the speed code through SpeedFactorToCode, speeds up to 8 and
// erasing (the full blank of the JVC 2042 and the session blank).
#include <cstdint>

#include "drives/Dev_Plextor412.h"

class Dev_Plextor8220 : public Dev_Plextor412 {
public:
    using Dev_Plextor412::Dev_Plextor412;
    ~Dev_Plextor8220() override = default;

    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    // BLANK of the whole disc, started asynchronously and polled.
    bool eraseDisc() override;                                           // slot 52
    // BLANK of the last session (type 6), started asynchronously and polled.
    bool eraseQuick() override;                                          // slot 53

protected:
    const char* traceName() const override;
    const std::uint32_t* defaultSpeeds() const override;                 // 1, 2, 4, 6, 8
    void traceSetConfig(int point, const WriteParameters& in) override;
    void applyReportedSpeed(std::uint32_t factor, WriteParameters* out) override;
};

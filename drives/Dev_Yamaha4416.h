#pragma once
// The Yamaha 4416: the 4260 reading CD-DA with the user-data flag of READ CD, and ending a
// disc-at-once run by waiting for the disc status instead of flushing.
#include <cstdint>

#include "drives/Dev_Yamaha4260.h"

class Dev_Yamaha4416 : public Dev_Yamaha4260 {
public:
    using Dev_Yamaha4260::Dev_Yamaha4260;
    ~Dev_Yamaha4416() override = default;

    // After a test write (daoTestWriteFlag) 70 s of waiting and true; otherwise READ DISC
    // INFORMATION every kDiscStatusPollMs until the disc status is no longer empty, false with
    // an error text once the ready-wait limit has passed.
    bool endDao(TrackList* tracks) override;                             // slot 70

    static constexpr std::uint32_t kEndSettleMs = 10000;
    static constexpr std::uint32_t kTestWriteSettleMs = 60000;
    static constexpr std::uint32_t kDiscStatusPollMs = 5000;
    static constexpr std::uint32_t kDiscStatusLimitMs = kReadyWaitLimitMs;

protected:
    std::uint8_t readCdFlags() const override;                           // 0x10
};

#pragma once
// The Yamaha 4260: the 400 with a tray it can always load, and erasing: the full blank, the
// session blank and the track blank.
#include "drives/Dev_Yamaha400.h"

class Dev_Yamaha4260 : public Dev_Yamaha400 {
public:
    using Dev_Yamaha400::Dev_Yamaha400;
    ~Dev_Yamaha4260() override = default;

    bool canLoadTray() override;                                         // slot 38: true
    bool canErase() override;                                            // slot 50: true
    bool canEraseQuick() override;                                       // slot 51: false
    // BLANK of the whole disc, started asynchronously and polled.
    bool eraseDisc() override;                                           // slot 52
    // BLANK of the last session (type 6), started asynchronously and polled every 10 s.
    bool eraseQuick() override;                                          // slot 53
    // BLANK of track 1 (type 2, byte 5 = 1), waited for; true when accepted.
    bool eraseTrack() override;                                          // slot 54
};

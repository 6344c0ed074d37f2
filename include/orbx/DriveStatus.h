#pragma once
// What a drive-status query answers (ICDReader slot 20): the record the driver's wait fills.
// state 0 ready; 1 not ready, code then the disc-in-drive message of the sense (0, -89 no
// disc, -91 other); 2 becoming ready or busy, and also when no answer came in time. percent:
// how far the drive's running command has got, negative when the drive reports nothing, -1.0
// when no answer came.
#include <cstdint>

// What a wait saw last. state: 0 ready, 1 error, 2 becoming ready; code: 0, or for an error
// the disc-in-drive code of the sense (-89 no disc, -91 other); percent: -1 before the first
// poll, negative while the drive reports no progress.
struct WaitStatus {
    std::int32_t state;
    std::int32_t code;
    double percent;
};

struct DriveStatus : WaitStatus {};
static_assert(sizeof(DriveStatus) == 16, "the host's record: two i32 and an f64");

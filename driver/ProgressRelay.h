#pragma once
// One percentage over an operation that runs several waits in a row: each wait's own 0 to 100
// is mapped into its share of the whole through a relay record.
#include "driver/MediaDriver.h"

struct ProgressRelay {
    double offset = 0;
    double scale = 1;
    void* argument = nullptr;
    WaitProgress callback = nullptr;
};

// A WaitProgress over a ProgressRelay: value * scale + offset to the relay's callback, a
// negative value (no progress known) unchanged. Nothing without a callback.
void ForwardScaledProgress(void* relay, double value);

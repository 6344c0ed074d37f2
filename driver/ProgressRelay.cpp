/*
 * Maps a step's progress into its share: offset 70 and scale 0.3 turn 50 into 85.
 */
#include "driver/ProgressRelay.h"

void ForwardScaledProgress(void* relay, double value)
{
    const auto* record = static_cast<const ProgressRelay*>(relay);
    if (!record || !record->callback)
        return;
    record->callback(record->argument, value < 0 ? value : value * record->scale + record->offset);
}

#pragma once
// How a driver finds what a tray can do: driver operation 16.
#include "orbx/TrayCaps.h"

#include "driver/MediaDriver.h"

// canEject from the drive (the Eject bit of the Removable Medium feature, else of the
// capabilities page 0x2A); canCloseTray only from the drive property "Caps_CloseTray". A drive
// that answers neither is described by "Caps_Eject", "Caps_CloseTray" and
// "Caps_LoadingMechanism"; false when it has none of them either.
bool GetTrayCaps(DriverContext* context, TrayCaps* out);

#pragma once
// "EraseDisc" of the CD write tables: BLANK with Immed and the drive's completion wait, or,
// for a full erase on the older drive classes, the recorder drive class's own erase. The
// drive is held exclusively for the whole operation and released on every path.
#include "driver/DriverContext.h"

// quick: minimal blank (type 1), else the whole disc (type 0). useDriveClass hands a full
// erase to the recorder object. A BLANK refused with NO SENSE counts as started, but then
// succeeds only when the disc reads as empty afterwards. A failure posts its report.
bool EraseDiscCD(MediaObject* object, bool quick, MediaProgress progress, void* argument, bool useDriveClass);
bool EraseDiscBlank(MediaObject* object, bool quick, MediaProgress progress, void* argument);
bool EraseDiscDriveClass(MediaObject* object, bool quick, MediaProgress progress, void* argument);

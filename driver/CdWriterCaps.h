#pragma once
// "GetWriterCaps" of the CD write tables: what the drive reports (the capabilities page, the
// CD Mastering feature, the probed write modes, the drive class) with the "Caps_*" properties
// of the media object having the last word for every field they name. Both always answer true.
#include "driver/DriverContext.h"

struct WriterCaps;

bool GetWriterCapsCD(MediaObject* object, WriterCaps* caps);
// The same without track-at-once, with quick blanking ("Caps_QuickErase" overrides it).
bool GetWriterCapsCDQuickErase(MediaObject* object, WriterCaps* caps);

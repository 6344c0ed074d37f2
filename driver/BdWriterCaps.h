#pragma once
// "GetWriterCaps" of the BD-R and BD-RE tables: what the drive can do when writing the disc,
// from its profile list and the "Caps_*" properties of the media object.
#include "driver/DriverContext.h"

// profile: the BD profile the drive must list for `write` (0x41 BD-R sequential, 0x43 BD-RE).
// Always true.
bool GetBdWriterCaps(MediaObject* object, int profile, WriterCaps* caps);
bool GetWriterCapsBdR(MediaObject* object, WriterCaps* caps);
// As GetBdWriterCaps with 0x43, and a quick erase, which every BD-RE drive has.
bool GetWriterCapsBdRe(MediaObject* object, WriterCaps* caps);

#pragma once
// One driver per parser of outside bytes.
#include "FuzzRunner.h"

namespace fuzz {

extern const Driver kChunkFileDriver;
extern const Driver kJsonDriver;
extern const Driver kUriDriver;
extern const Driver kXmlStoreDriver;
extern const Driver kJsonStoreDriver;
extern const Driver kSenseDriver;
extern const Driver kIsoAttachDriver;
extern const Driver kIsoDirectoryDriver;
extern const Driver kUdfDriver;
extern const Driver kMpegDriver;
extern const Driver kIfoDriver;
extern const Driver kCdxaDriver;
extern const Driver kWavDriver;
extern const Driver kUrlDriver;

} // namespace fuzz

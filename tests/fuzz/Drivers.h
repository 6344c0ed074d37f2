#pragma once
// One driver per parser of outside bytes.
#include "FuzzRunner.h"

namespace fuzz {

extern const Driver kChunkFileDriver;
extern const Driver kDriveDatabaseDriver;
extern const Driver kJsonDriver;
extern const Driver kUriDriver;
extern const Driver kXmlStoreDriver;
extern const Driver kJsonStoreDriver;
extern const Driver kSenseDriver;
extern const Driver kCdTextDriver;
extern const Driver kIsoAttachDriver;
extern const Driver kIsoDirectoryDriver;
extern const Driver kUdfDriver;
extern const Driver kUdfOpenDriver;
extern const Driver kMpegDriver;
extern const Driver kIfoDriver;
extern const Driver kCdxaDriver;
extern const Driver kWavDriver;
extern const Driver kUrlDriver;
extern const Driver kProjectFileDriver;
extern const Driver kCueSheetDriver;
extern const Driver kMmcConfigurationDriver;
extern const Driver kMmcModeSenseDriver;
extern const Driver kMmcPerformanceDriver;
extern const Driver kMmcTocDriver;
extern const Driver kMmcDiscInformationDriver;
extern const Driver kMmcDiscStructureDriver;
extern const Driver kMmcCommandSenseDriver;
extern const Driver kCdModelDriver;
extern const Driver kIsoCursorDriver;
extern const Driver kIsoImportDriver;
extern const Driver kElToritoDriver;
extern const Driver kBootOptionsDriver;
extern const Driver kUdfLayoutDriver;
extern const Driver kUdfFileNodeDriver;
extern const Driver kUdfCursorDriver;
extern const Driver kFsDetectionDriver;
extern const Driver kImageFileDriver;

} // namespace fuzz

/*
 * Declares the Driver constants that can be handed to runPass, so that code choosing a driver
 * needs no parser's own headers. A driver bundles a name, a function giving seed inputs, a
 * function feeding one input to a reader and, optionally, a layout function. The definitions live
 * in the driver sources, which have to include this header: a namespace-scope const has internal
 * linkage unless an extern declaration comes first, and the linker would not find it.
 */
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
extern const Driver kFsEnumeratorDriver;
extern const Driver kCdProjectFileDriver;
extern const Driver kEmbObjSchemeDriver;
extern const Driver kMmcDiscSchemeDriver;
extern const Driver kDiscIdDriver;
// Structure-aware: the same readers, their inputs made by setting fields.
extern const Driver kIsoCursorFieldsDriver;
// Pairs with kIsoImportDriver. A driver that carries a layout function makes runPass build its
// inputs with structuredInputAt instead of inputAt.
extern const Driver kIsoImportFieldsDriver;
extern const Driver kUdfOpenFieldsDriver;
extern const Driver kUdfCursorFieldsDriver;
extern const Driver kFsDetectionFieldsDriver;
extern const Driver kFsEnumeratorFieldsDriver;
extern const Driver kImageFileFieldsDriver;
extern const Driver kProjectFileFieldsDriver;
extern const Driver kCdProjectFileFieldsDriver;

} // namespace fuzz

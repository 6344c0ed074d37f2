#include "driver/OperationAlternatives.h"

#include <cstddef>
#include <cstring>

#include "driver/BlockWriteOps.h"
#include "driver/CdErase.h"
#include "driver/FixedAnswerOps.h"
#include "driver/CdRecording.h"
#include "driver/CdWriterCaps.h"
#include "driver/MediaInfoOps.h"
#include "driver/RandomAccessOps.h"
#include "driver/WriteSpeedEnum.h"
#include "driver/DiscStructure.h"
#include "driver/BdRecording.h"
#include "driver/BdReOps.h"
#include "driver/BdWriterCaps.h"
#include "driver/DvdMinusRecording.h"
#include "driver/DvdMinusRwOverwrite.h"
#include "driver/DriveControl.h"
#include "driver/DvdPlusClosing.h"
#include "driver/DvdRamRecording.h"
#include "driver/DvdPlusRwOps.h"
#include "driver/DvdRecordingOps.h"
#include "driver/MmcModePageOps.h"
#include "driver/ReadMediaOps.h"
#include "driver/ScsiModePageOps.h"

namespace {

using namespace fixed_answer;

// An implementation as a list holds it, checked against the type of the slot it goes into.
template <typename Slot>
AnyOperation as(Slot implementation)
{
    return reinterpret_cast<AnyOperation>(implementation);
}
using Op = MediaOpTable;

// Each position says where its implementation is the default, or what it does otherwise.
// null: the implementation is not in this build yet.

// Driver operations.
const AnyOperation kOpenTray[] = {
    as(OpenTray),        // 0: every record that has the operation
    as(OpenTrayAlways),  // 1: reports success whatever the drive answers
    nullptr};
const AnyOperation kCloseTray[] = {
    as(CloseTray),        // 0: every record that has the operation
    as(CloseTrayAlways),  // 1: reports success whatever the drive answers
    nullptr};
const AnyOperation kGetBufferCapacity[] = {
    as(GetBufferCapacity),      // 0: every record that has the operation
    as(GetBufferCapacityZero),  // 1: reports 0 and 0 without asking the drive
    nullptr};
const AnyOperation kModeSense[] = {
    as(MMCDriverModeSense),      // 0: MMC, every record but "SCIRDEF-DRV" and "DEF-DRV"
    as(MMCDriverModeSenseOnce),  // 1: MMC, one read
    as(SCSI2DriverModeSense),    // 2: SCSI-2, "SCIRDEF-DRV"
    nullptr};
const AnyOperation kModeSelect[] = {
    as(MMCDriverModeSelect),      // 0: MMC, every record but "SCIRDEF-DRV" and "DEF-DRV"
    as(MMCDriverModeSelectOnce),  // 1: MMC, the current page read with one MODE SENSE
    as(SCSI2DriverModeSelect),    // 2: SCSI-2, "SCIRDEF-DRV"
    nullptr};
const AnyOperation kReadCdStructure[] = {
    as(ReadCDStructureMMC),         // 0: MMC, "MMCWDEF-DRV", "CW-DRV", "MMCRWDF-DRV", "MMC-DVD-+RW"
    as(ReadCDStructureMmcReader),   // 1: "MMCRDEF-DRV"
    as(ReadCDStructureScsiReader),  // 2: "SCIRDEF-DRV"
    nullptr};

// Media operations.
const AnyOperation kSetWriteOptions[] = {
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsLegacy),      // 0: LegacyCdWriteOps
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsBufe),        // 1: CD variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsPlain),       // 2: CD variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsLegacyBufe),  // 3: CD variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsReset),       // 4: CD variant (also at 5)
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsReset),       // 5: the CD variant of 4
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsDvdMinusR),  // 6: the DVD-R tables
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsDvdRam),  // 7: DvdRamOps
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsDvdPlusR),  // 8: the DVD+R tables, DvdPlusRwOps
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsDvdMinusRCdSpeed),  // 9: DVD-R variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsDvdPlusRCdSpeed),  // 10: DVD+R variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsStreaming),             // 11: CdWriteOps, DvdDriveCdWriteOps
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsStreamingPerformance),  // 12: CD variant
    as<decltype(Op::setWriteOptions)>(SetWriteOptionsBd),  // 13: BdROps, BdReOps
    nullptr};
const AnyOperation kBeginTao[] = {
    as<decltype(Op::beginTao)>(beginDone),  // 0: returns true, LegacyCdWriteOps
    as<decltype(Op::beginTao)>(BeginTAOPage),  // 1: CdWriteOps, DvdDriveCdWriteOps
    as<decltype(Op::beginTao)>(BeginTaoDvdOpc),  // 2: DvdMinusROps, DvdMinusRDlOps, DvdMinusRwOps, the DVD+R tables
    as<decltype(Op::beginTao)>(BeginTaoDvdMinusRwRo),  // 3: DvdMinusRwRoOps
    as<decltype(Op::beginTao)>(beginDone),  // 4: returns true, DvdRamOps
    as<decltype(Op::beginTao)>(StartDvdPlusRwFormat),  // 5: DvdPlusRwOps
    as<decltype(Op::beginTao)>(BeginTAOPageOpc),  // 6: CD variant
    as<decltype(Op::beginTao)>(BeginTaoBd),  // 7: BdROps, BdReOps
    as<decltype(Op::beginTao)>(BeginTaoDvdOpc),  // 8: the implementation of 2
    as<decltype(Op::beginTao)>(BeginTaoBdOpcForced),  // 9: BD variant
    nullptr};
const AnyOperation kCloseTrack[] = {
    as<decltype(Op::closeTrack)>(CloseTrackFlush),      // 0: the CD write tables
    as<decltype(Op::closeTrack)>(CloseTrackFlush),      // 1: the implementation of 0
    as<decltype(Op::closeTrack)>(CloseTrackFlushWait),  // 2: CD variant
    as<decltype(Op::closeTrack)>(CloseTrackDvdMinusR),  // 3: the DVD-R tables, BdReOps
    as<decltype(Op::closeTrack)>(CloseTrackDvdRam),  // 4: DvdRamOps
    as<decltype(Op::closeTrack)>(closeTrackDone),  // 5: returns true, DvdPlusRwOps
    as<decltype(Op::closeTrack)>(CloseTrackDvdMinusRTimed),  // 6: DVD-R variant
    as<decltype(Op::closeTrack)>(CloseTrackImmedWait),  // 7: the DVD+R tables, BdROps
    nullptr};
const AnyOperation kEndTao[] = {
    as<decltype(Op::endTao)>(EndTAOLegacy),   // 0: LegacyCdWriteOps
    as<decltype(Op::endTao)>(EndTAOCloseSession),  // 1: CdWriteOps, DvdDriveCdWriteOps
    as<decltype(Op::endTao)>(EndTaoCloseSession420),  // 2: DVD-R variant
    as<decltype(Op::endTao)>(EndTaoCloseSession1200),  // 3: DVD-R variant
    as<decltype(Op::endTao)>(endTaoDone),     // 4: returns true, DvdRamOps
    as<decltype(Op::endTao)>(CloseSessionOrFinalizeSlot<true, false>),  // 5: DVD+R variant
    as<decltype(Op::endTao)>(EndTaoCloseSessionChecked),  // 6: DvdPlusRwOps
    as<decltype(Op::endTao)>(PadAndCloseSessionSlot<true, false>),  // 7: DVD+R variant
    as<decltype(Op::endTao)>(EndTaoCloseSessionChecked),  // 8: the implementation of 6
    as<decltype(Op::endTao)>(CloseSessionOrFinalizeSlot<false, false>),  // 9: DVD+R variant
    as<decltype(Op::endTao)>(PadAndCloseSessionSlot<false, false>),  // 10: DVD+R variant
    as<decltype(Op::endTao)>(CloseDvdPlusSession),  // 11: the DVD+R tables
    as<decltype(Op::endTao)>(FinalizeOrCloseSession),  // 12: DVD+R variant
    as<decltype(Op::endTao)>(CloseSessionOrFinalizeSlot<false, true>),  // 13: DVD+R variant
    as<decltype(Op::endTao)>(PadAndCloseSessionSlot<false, true>),  // 14: DVD+R variant
    as<decltype(Op::endTao)>(EndTaoCloseSessionWait),  // 15: the DVD-R tables
    as<decltype(Op::endTao)>(EndSessionBd),  // 16: BdROps, BdReOps
    nullptr};
const AnyOperation kBeginSao[] = {
    as<decltype(Op::beginSao)>(BeginSAOLegacy),        // 0: LegacyCdWriteOps
    as<decltype(Op::beginSao)>(BeginSAOCue),           // 1: CdWriteOps
    as<decltype(Op::beginSao)>(BeginSAOCueNoControl),  // 2: CD variant
    as<decltype(Op::beginSao)>(BeginSAOCueLeadIn41),   // 3: CD variant
    as<decltype(Op::beginSao)>(BeginSAOCueAutoForms),  // 4: CD variant
    as<decltype(Op::beginSao)>(BeginSAOCueStripped),   // 5: DvdDriveCdWriteOps
    as<decltype(Op::beginSao)>(BeginSAOLegacyRaw),     // 6: CD variant
    as<decltype(Op::beginSao)>(BeginSaoDvdMinusR),  // 7: DvdMinusROps, DvdMinusRwOps, DvdMinusRwRoOps
    as<decltype(Op::beginSao)>(beginDone),  // 8: returns true, DvdRamOps
    as<decltype(Op::beginSao)>(BeginDvdPlusSAOSlot),  // 9: DvdPlusROps
    as<decltype(Op::beginSao)>(StartDvdPlusRwFormat),  // 10: DvdPlusRwOps
    as<decltype(Op::beginSao)>(BeginSAOCueThenOpc),    // 11: CD variant
    as<decltype(Op::beginSao)>(BeginSAOCueForcedOpc),  // 12: CD variant
    as<decltype(Op::beginSao)>(BeginDvdPlusRDlSAO),  // 13: DvdPlusRDlOps
    as<decltype(Op::beginSao)>(BeginDvdPlusRDlSAOMinimum),  // 14: DVD+R variant
    as<decltype(Op::beginSao)>(BeginSaoBd),  // 15: BdROps, BdReOps
    as<decltype(Op::beginSao)>(BeginSaoDvdMinusRDl),  // 16: DvdMinusRDlOps
    as<decltype(Op::beginSao)>(BeginSaoDvdMinusRDlMinimum),  // 17: DVD-R variant
    as<decltype(Op::beginSao)>(BeginSaoDvdMinusROpcForced),  // 18: DVD-R variant
    as<decltype(Op::beginSao)>(BeginDvdPlusSAOForcedOpc),  // 19: DVD+R variant
    as<decltype(Op::beginSao)>(BeginDvdPlusRDlSAOForcedOpc),  // 20: DVD+R variant
    as<decltype(Op::beginSao)>(BeginSaoDvdMinusRDlOpcForced),  // 21: DVD-R variant
    as<decltype(Op::beginSao)>(BeginSaoBd),  // 22: the implementation of 15
    nullptr};
const AnyOperation kEndSao[] = {
    as<decltype(Op::endSao)>(EndSAOTrackList),  // 0: the CD write tables
    as<decltype(Op::endSao)>(EndSaoSynchronizeReady),  // 1: DVD-R variant
    as<decltype(Op::endSao)>(EndSaoSynchronizeDiscInformation),  // 2: DVD-R variant
    as<decltype(Op::endSao)>(EndSaoSynchronizeImmed180),  // 3: DVD-R variant
    as<decltype(Op::endSao)>(EndSaoSynchronizeImmed1800),  // 4: DVD-R variant
    as<decltype(Op::endSao)>(EndSaoDvdRam),  // 5: DvdRamOps
    as<decltype(Op::endSao)>(CloseTrackThenSessionSlot<true, false>),  // 6: DVD+R variant
    as<decltype(Op::endSao)>(EndTaoCloseSessionChecked),  // 7: DvdPlusRwOps
    as<decltype(Op::endSao)>(CloseTrackThenPaddedSlot<true, false>),  // 8: DVD+R variant
    as<decltype(Op::endSao)>(EndSaoSynchronize1800),  // 9: DVD-R variant
    as<decltype(Op::endSao)>(CloseTrackThenSessionSlot<false, false>),  // 10: DVD+R variant
    as<decltype(Op::endSao)>(CloseTrackThenPaddedSlot<false, false>),  // 11: DVD+R variant
    as<decltype(Op::endSao)>(CloseDvdPlusSession),  // 12: the implementation at position 11 of "EndTAO"
    as<decltype(Op::endSao)>(FinalizeOrCloseSession),  // 13: the implementation at position 12 of "EndTAO"
    as<decltype(Op::endSao)>(CloseTrackThenSessionSlot<false, true>),  // 14: DVD+R variant
    as<decltype(Op::endSao)>(CloseTrackThenPaddedSlot<false, true>),  // 15: DVD+R variant
    as<decltype(Op::endSao)>(EndSaoSynchronizeWait),  // 16: the DVD-R tables
    as<decltype(Op::endSao)>(EndDvdPlusSAO),  // 17: the DVD+R tables
    as<decltype(Op::endSao)>(EndSessionBd),  // 18: BdROps, BdReOps
    nullptr};
const AnyOperation kOpenTrack[] = {
    as<decltype(Op::openTrack)>(OpenTrackLegacy),  // 0: LegacyCdWriteOps
    as<decltype(Op::openTrack)>(OpenTrackMMC),     // 1: CdWriteOps, DvdDriveCdWriteOps
    as<decltype(Op::openTrack)>(OpenTrackDvdMinusR),  // 2: DvdMinusROps, DvdMinusRDlOps, DvdMinusRwOps, the DVD+R tables
    as<decltype(Op::openTrack)>(OpenTrackDvdMinusRwRo),  // 3: DvdMinusRwRoOps
    as<decltype(Op::openTrack)>(OpenTrackDvdRam),  // 4: DvdRamOps
    as<decltype(Op::openTrack)>(openTrackDone),  // 5: returns true, DvdPlusRwOps
    as<decltype(Op::openTrack)>(OpenTrackBd),  // 6: BdROps, BdReOps
    nullptr};
const AnyOperation kWrite[] = {
    as<decltype(Op::write)>(WriteDriveClassNoRetry),      // 0: sent once, no retries
    as<decltype(Op::write)>(WriteDriveClass),             // 1: LegacyCdWriteOps
    as<decltype(Op::write)>(WriteStrippedPayload),        // 2: DvdDriveCdWriteOps
    as<decltype(Op::write)>(WritePacedBlockUnits),        // 3: buffer room asked in blocks
    as<decltype(Op::write)>(WritePacedBytes),             // 4: buffer room asked in bytes
    as<decltype(Op::write)>(WriteRawEncoded),             // 5: raw sectors completed by the library
    as<decltype(Op::write)>(WriteDriveClassMediumRetry),  // 6: drive class, medium errors retried
    as<decltype(Op::write)>(WriteMMC10MediumRetry),       // 7: WRITE(10), medium errors retried
    as<decltype(Op::write)>(WriteMMC10),                  // 8: every other table with the slot
    nullptr};
const AnyOperation kRead[] = {
    as<decltype(Op::read)>(ReadMMC),                 // 0: CdReadOps and the CD write tables
    as<decltype(Op::read)>(ReadScsi),                // 1: ScsiCdReadOps
    as<decltype(Op::read)>(ReadMMCReadCDOnly),       // 2: READ CD for every sector type
    as<decltype(Op::read)>(ReadMMCSized),            // 3: every DVD, BD and HD DVD table
    as<decltype(Op::read)>(ReadMMCReadCDOnlySized),  // 4: the Sized form of 2
    nullptr};
const AnyOperation kSetReadOptions[] = {
    as<decltype(Op::setReadOptions)>(SetReadOptionsCD),    // 0: CdReadOps and the CD write tables
    as<decltype(Op::setReadOptions)>(SetReadOptionsScsi),  // 1: ScsiCdReadOps
    as<decltype(Op::setReadOptions)>(SetReadOptionsStreaming),  // 2: streaming first
    as<decltype(Op::setReadOptions)>(SetReadOptionsDVD),        // 3: every DVD, BD and HD DVD table
    nullptr};
const AnyOperation kGetReaderCaps[] = {
    as<decltype(Op::getReaderCaps)>(GetReaderCapsCD),    // 0: CdReadOps and the CD write tables
    as<decltype(Op::getReaderCaps)>(GetReaderCapsScsi),  // 1: ScsiCdReadOps
    as<decltype(Op::getReaderCaps)>(GetReaderCapsDVD),   // 2: DvdReadOps and every DVD write table
    as<decltype(Op::getReaderCaps)>(GetReaderCapsBD),    // 3: BdReadOps, BdROps, BdReOps
    nullptr};
const AnyOperation kGetWriterCaps[] = {
    as<decltype(Op::getWriterCaps)>(GetWriterCapsCD),         // 0: the CD write tables
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdMinusR),  // 1: DvdMinusROps, DvdMinusRwOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdMinusRwRo),  // 2: DvdMinusRwRoOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsCDQuickErase),  // 3: CD variant
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdRam),  // 4: DvdRamOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdPlusR),     // 5: DvdPlusROps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdPlusRw),  // 6: DvdPlusRwOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdPlusRDl),   // 7: DvdPlusRDlOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsBdR),          // 8: BdROps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsDvdMinusRDl),  // 9: DvdMinusRDlOps
    as<decltype(Op::getWriterCaps)>(GetWriterCapsBdRe),         // 10: BdReOps
    nullptr};
const AnyOperation kGetCapacity[] = {
    as<decltype(Op::getCapacity)>(noCapacity),  // 0: returns 0, the read tables
    as<decltype(Op::getCapacity)>(GetCapacityMMC),   // 1: CdWriteOps, DvdDriveCdWriteOps
    as<decltype(Op::getCapacity)>(GetFreeCapacity),  // 2: the DVD-R and DVD+R tables, DvdPlusRwOps, BdROps
    as<decltype(Op::getCapacity)>(GetCapacityDvdRam),  // 3: DvdRamOps
    as<decltype(Op::getCapacity)>(GetCapacityResetPage),  // 4: CD variant
    as<decltype(Op::getCapacity)>(GetAdipCapacity),  // 5: DVD+R variant: the ADIP's data zone
    as<decltype(Op::getCapacity)>(GetCapacityBdRe),  // 6: BdReOps
    nullptr};
const AnyOperation kGetFirstWriteAddress[] = {
    as<decltype(Op::getFirstWriteAddress)>(GetFirstWriteAddressCD),  // 0: the CD write tables
    as<decltype(Op::getFirstWriteAddress)>(GetNextWritableAddress),  // 1: the DVD-R and DVD+R tables,
                                                                     //    DvdPlusRwOps, BdROps
    as<decltype(Op::getFirstWriteAddress)>(noFirstWriteAddress),  // 2: returns false, DvdRamOps, BdReOps
    nullptr};
const AnyOperation kEraseDisc[] = {
    as<decltype(Op::eraseDisc)>(EraseDiscDriveClass),  // 0: CD variant, a full erase by the drive class
    as<decltype(Op::eraseDisc)>(EraseDiscDvdRam),  // 1: DvdRamOps
    as<decltype(Op::eraseDisc)>(EraseByFormattingOnly),  // 2: DvdPlusRwOps
    as<decltype(Op::eraseDisc)>(EraseDiscBlank),  // 3: LegacyCdWriteOps, CdWriteOps, the DVD+R tables, BdROps
    as<decltype(Op::eraseDisc)>(EraseByFormattingAndClose),  // 4: variant
    as<decltype(Op::eraseDisc)>(EraseByOverwriting),  // 5: variant
    as<decltype(Op::eraseDisc)>(EraseDiscDvdBlank),  // 6: DvdDriveCdWriteOps and the DVD-R tables
    as<decltype(Op::eraseDisc)>(EraseOverwritableDisc),  // 7: BdReOps
    nullptr};
const AnyOperation kGetRaCaps[] = {
    as<decltype(Op::getRaCaps)>(GetRACapsDvdPlusRw),  // 0: DvdPlusRwOps
    as<decltype(Op::getRaCaps)>(GetRACapsDvdMinusRw),  // 1: DvdMinusRwOps, DvdMinusRwRoOps
    as<decltype(Op::getRaCaps)>(SequentialRACaps),  // 2: the read tables, the CD write tables, DvdMinusROps,
                                                   //    DvdMinusRDlOps, the DVD+R tables, BdROps
    as<decltype(Op::getRaCaps)>(GetRACapsDvdRam),  // 3: DvdRamOps
    as<decltype(Op::getRaCaps)>(GetRACapsBdRe),  // 4: BdReOps
    nullptr};
const AnyOperation kReadTrackState[] = {
    as<decltype(Op::readTrackState)>(ReadTrackStateDvdPlusRw),  // 0: DvdPlusRwOps
    as<decltype(Op::readTrackState)>(ReadTrackStateDvdMinusRwRo),  // 1: DvdMinusRwRoOps
    as<decltype(Op::readTrackState)>(ReadTrackStateFromTrackInfo),  // 2: the read tables, the CD write tables,
                                                                   //    DvdMinusROps, DvdMinusRDlOps, the DVD+R
                                                                   //    tables, BdROps
    as<decltype(Op::readTrackState)>(ReadTrackStateDvdPlusRwIncomplete),  // 3: DVD+RW variant
    as<decltype(Op::readTrackState)>(ReadTrackStateDvdRam),  // 4: DvdRamOps
    as<decltype(Op::readTrackState)>(ReadTrackStateDvdMinusRw),  // 5: DvdMinusRwOps
    as<decltype(Op::readTrackState)>(ReadTrackStateBdRe),  // 6: BdReOps
    nullptr};
const AnyOperation kEnumFormats[] = {
    as<decltype(Op::enumFormats)>(EnumFormatsDvdPlusRw),  // 0: DvdPlusRwOps
    as<decltype(Op::enumFormats)>(EnumFormatsDvdMinusRwRo),  // 1: DvdMinusRwRoOps
    as<decltype(Op::enumFormats)>(NoFormats),  // 2: the tables of "ReadTrackState" position 2, ReadOnlyGenericOps
    as<decltype(Op::enumFormats)>(EnumFormatsDvdPlusRwToFormat),  // 3: DVD+RW variant
    as<decltype(Op::enumFormats)>(EnumFormatsDvdRam),  // 4: DvdRamOps
    as<decltype(Op::enumFormats)>(EnumFormatsDvdMinusRw),  // 5: DvdMinusRwOps
    as<decltype(Op::enumFormats)>(EnumFormatsBdRe),  // 6: BdReOps
    nullptr};
const AnyOperation kFormatRaTrack[] = {
    as<decltype(Op::formatRaTrack)>(FormatRATrackDvdPlusRw),  // 0: DvdPlusRwOps
    as<decltype(Op::formatRaTrack)>(FormatRATrackDvdMinusRw),  // 1: DvdMinusRwOps, DvdMinusRwRoOps
    as<decltype(Op::formatRaTrack)>(FormatRATrackDvdRam),  // 2: DvdRamOps
    as<decltype(Op::formatRaTrack)>(FormatRATrackDvdMinusRwNoImmed),  // 3: variant
    as<decltype(Op::formatRaTrack)>(FormatRATrackBdRe),  // 4: BdReOps
    as<decltype(Op::formatRaTrack)>(FormatRATrackDvdPlusRwNoImmed),  // 5: DVD+RW variant
    nullptr};
const AnyOperation kCloseRaSession[] = {
    as<decltype(Op::closeRaSession)>(CloseRASessionImmedBufferWait),  // 0: DVD+RW variant
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdMinusRwImmed),  // 1: DVD-RW variant
    as<decltype(Op::closeRaSession)>(closeRaSessionDone),  // 2: returns true, DvdRamOps, BdReOps
    as<decltype(Op::closeRaSession)>(CloseRASessionBufferWait),  // 3: DVD+RW variant
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdMinusRwTimed),  // 4: DVD-RW variant
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdMinusRwCheckedImmed),  // 5: DVD-RW variant
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdMinusRwCheckedTimed),  // 6: DVD-RW variant
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdMinusRw),  // 7: DvdMinusRwOps, DvdMinusRwRoOps
    as<decltype(Op::closeRaSession)>(CloseRASessionDvdPlusRw),  // 8: DvdPlusRwOps
    nullptr};
const AnyOperation kOpenRaTrack[] = {
    as<decltype(Op::openRaTrack)>(OpenRATrackDvdPlusRw),  // 0: DvdPlusRwOps, BdReOps
    as<decltype(Op::openRaTrack)>(OpenRATrackDvdMinusRw),  // 1: DvdMinusRwOps, DvdMinusRwRoOps
    as<decltype(Op::openRaTrack)>(OpenRATrackDvdRam),  // 2: DvdRamOps
    as<decltype(Op::openRaTrack)>(OpenRATrackSpeedOnly),  // 3: variant: speed and OPC only
    as<decltype(Op::openRaTrack)>(OpenRATrackDvdPlusRwRestart),  // 4: DVD+RW variant: the restart always tried
    nullptr};
const AnyOperation kFlushRaTrack[] = {
    as<decltype(Op::flushRaTrack)>(FlushRATrackRecorder),  // 0: the random-access tables
    nullptr};
const AnyOperation kVerify[] = {
    as<decltype(Op::verify)>(VerifyMMC10),  // 0: the random-access tables
    nullptr};
const AnyOperation kWriteAndVerify[] = {
    as<decltype(Op::writeAndVerify)>(WriteAndVerifyMMC10),  // 0: the random-access tables
    nullptr};
const AnyOperation kCloseRaTrack[] = {
    as<decltype(Op::closeRaTrack)>(CloseRATrackFlush),  // 0: DvdRamOps, DvdPlusRwOps, BdReOps
    as<decltype(Op::closeRaTrack)>(CloseRATrackDvdMinusRwClose),  // 1: DVD-RW variant
    as<decltype(Op::closeRaTrack)>(CloseRATrackFlush),  // 2: the implementation of 0
    as<decltype(Op::closeRaTrack)>(CloseRATrackDvdMinusRwClose),  // 3: the variant of 1
    as<decltype(Op::closeRaTrack)>(CloseRATrackDvdMinusRw),  // 4: DvdMinusRwOps, DvdMinusRwRoOps
    nullptr};
const AnyOperation kReadMediaManufacturerInfo[] = {
    as<decltype(Op::readMediaManufacturerInfo)>(noManufacturer),  // 0: returns false, the CD and DVD read tables,
                                                                // the CD write tables, ReadOnlyGenericOps
    as<decltype(Op::readMediaManufacturerInfo)>(ReadMediaManufacturerInfoPhysical),  // 1: DvdRamOps, HdDvdReadOps
    as<decltype(Op::readMediaManufacturerInfo)>(ReadPreRecordedManufacturerInfo),  // 2: the DVD-R tables
    as<decltype(Op::readMediaManufacturerInfo)>(ReadAdipManufacturerInfo),  // 3: the DVD+R tables, DvdPlusRwOps
    as<decltype(Op::readMediaManufacturerInfo)>(ReadMediaManufacturerInfoBD),  // 4: BdReadOps, BdROps, BdReOps
    nullptr};
const AnyOperation kEnumWriteSpeeds[] = {
    as<decltype(Op::enumWriteSpeeds)>(noWriteSpeeds),  // 0: returns 0, the read tables, ReadOnlyGenericOps
    as<decltype(Op::enumWriteSpeeds)>(EnumWriteSpeedsFromSpeedRow),      // 1: LegacyCdWriteOps
    as<decltype(Op::enumWriteSpeeds)>(EnumWriteSpeedsFromPerformance),   // 2: every DVD and BD write table
    as<decltype(Op::enumWriteSpeeds)>(EnumWriteSpeedsFromCapabilities),  // 3: CdWriteOps, DvdDriveCdWriteOps
    nullptr};
const AnyOperation kReadMediaBcaInfo[] = {
    as<decltype(Op::readMediaBcaInfo)>(NoMediaBCAInfo),  // 0: reports nothing: CdReadOps, ScsiCdReadOps,
                                                        //    LegacyCdWriteOps, CdWriteOps, HdDvdReadOps,
                                                        //    ReadOnlyGenericOps
    as<decltype(Op::readMediaBcaInfo)>(ReadMediaBCAInfoDVD),  // 1: DvdReadOps, every DVD write table,
                                                               //    DvdDriveCdWriteOps
    as<decltype(Op::readMediaBcaInfo)>(ReadMediaBCAInfoBD),  // 2: BdReadOps, BdROps, BdReOps
    nullptr};

// The driver operations' numbers in the record.
constexpr std::int32_t kOpenTrayOp = 7, kCloseTrayOp = 8, kGetBufferCapacityOp = 13, kModeSenseOp = 5,
                       kModeSelectOp = 6, kReadCdStructureOp = 3;

template <std::size_t N>
constexpr OperationAlternatives driverList(const char* name, std::int32_t op, const AnyOperation (&entries)[N])
{
    return {name, true, op, entries, static_cast<std::int32_t>(N - 1)};
}
template <std::size_t N>
constexpr OperationAlternatives mediaList(const char* name, std::int32_t slot, const AnyOperation (&entries)[N])
{
    return {name, false, slot, entries, static_cast<std::int32_t>(N - 1)};
}

// Offsets of a slot inside the records, for reading and writing it as AnyOperation.
constexpr std::size_t kFirstDriverOp = offsetof(MediaDriver, open);
static_assert(offsetof(MediaDriver, tables) - kFirstDriverOp == kDriverOpCount * sizeof(AnyOperation),
              "the driver operations lie side by side");
static_assert(sizeof(MediaOpTable) == kMediaOpCount * sizeof(AnyOperation), "the media slots lie side by side");

void* slotAddress(const MediaDriver& driver, const OperationAlternatives& list, std::int32_t discType)
{
    if (list.driverOperation)
        return const_cast<char*>(reinterpret_cast<const char*>(&driver)) + kFirstDriverOp +
               list.target * sizeof(AnyOperation);
    if (discType < 0 || discType >= kDiscTypeCount || !driver.tables[discType])
        return nullptr;
    return reinterpret_cast<char*>(driver.tables[discType]) + list.target * sizeof(AnyOperation);
}

} // namespace

const OperationAlternatives kOperationAlternatives[kAlternativeListCount] = {
    driverList("OpenTray", kOpenTrayOp, kOpenTray),                      // 0
    driverList("CloseTray", kCloseTrayOp, kCloseTray),                   // 1
    driverList("GetBufferCapacity", kGetBufferCapacityOp, kGetBufferCapacity),  // 2
    driverList("ModeSense", kModeSenseOp, kModeSense),                   // 3
    driverList("ModeSelect", kModeSelectOp, kModeSelect),                // 4
    mediaList("SetWriteOptions", 4, kSetWriteOptions),                   // 5
    mediaList("BeginTAO", 9, kBeginTao),                                 // 6
    mediaList("CloseTrack", 11, kCloseTrack),                            // 7
    mediaList("EndTAO", 12, kEndTao),                                    // 8
    mediaList("BeginSAO", 5, kBeginSao),                                 // 9
    mediaList("EndSAO", 6, kEndSao),                                     // 10
    mediaList("OpenTrack", 10, kOpenTrack),                              // 11
    mediaList("Write", 15, kWrite),                                      // 12
    mediaList("Read", 19, kRead),                                        // 13
    driverList("ReadCDStructure", kReadCdStructureOp, kReadCdStructure),  // 14
    mediaList("SetReadOptions", 18, kSetReadOptions),                    // 15
    mediaList("GetReaderCaps", 0, kGetReaderCaps),                       // 16
    mediaList("GetWriterCaps", 1, kGetWriterCaps),                       // 17
    mediaList("GetCapacity", 2, kGetCapacity),                           // 18
    mediaList("GetFirstWriteAddress", 3, kGetFirstWriteAddress),         // 19
    mediaList("EraseDisc", 17, kEraseDisc),                              // 20
    mediaList("GetRACaps", 31, kGetRaCaps),                              // 21
    mediaList("ReadTrackState", 32, kReadTrackState),                    // 22
    mediaList("EnumFormats", 23, kEnumFormats),                          // 23
    mediaList("FormatRATrack", 24, kFormatRaTrack),                      // 24
    mediaList("CloseRASession", 25, kCloseRaSession),                    // 25
    mediaList("OpenRATrack", 26, kOpenRaTrack),                          // 26
    mediaList("FlushRATrack", 27, kFlushRaTrack),                        // 27
    mediaList("Verify", 28, kVerify),                                    // 28
    mediaList("WriteAndVerify", 29, kWriteAndVerify),                    // 29
    mediaList("CloseRATrack", 30, kCloseRaTrack),                        // 30
    mediaList("ReadMediaManufacturerInfo", 33, kReadMediaManufacturerInfo),  // 31
    mediaList("EnumWriteSpeeds", 34, kEnumWriteSpeeds),                  // 32
    mediaList("ReadMediaBCAInfo", 36, kReadMediaBcaInfo),                // 33
};

const OperationAlternatives* FindOperationAlternatives(const char* name)
{
    if (!name)
        return nullptr;
    for (const OperationAlternatives& list : kOperationAlternatives)
        if (std::strcmp(list.name, name) == 0)
            return &list;
    return nullptr;
}

bool SetAlternative(MediaDriver* copy, const OperationAlternatives& list, std::int32_t discType,
                    std::int32_t position)
{
    if (!copy || position < 0 || position >= list.count || !list.entries[position])
        return false;
    void* slot = slotAddress(*copy, list, discType);
    if (!slot)
        return false;
    std::memcpy(slot, &list.entries[position], sizeof(AnyOperation));
    return true;
}

std::int32_t AlternativePosition(const MediaDriver& driver, const OperationAlternatives& list, std::int32_t discType)
{
    const void* slot = slotAddress(driver, list, discType);
    if (!slot)
        return -1;
    AnyOperation current;
    std::memcpy(&current, slot, sizeof current);
    if (!current)
        return -1;
    for (std::int32_t i = 0; i < list.count; ++i)
        if (list.entries[i] == current)
            return i;
    return -1;
}

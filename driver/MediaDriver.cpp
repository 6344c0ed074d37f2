#include "driver/MediaDriver.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "driver/BdRecording.h"
#include "driver/BdReOps.h"
#include "driver/BdWriterCaps.h"
#include "driver/CdErase.h"
#include "driver/CdRecording.h"
#include "driver/CdWriterCaps.h"
#include "driver/DriveControl.h"
#include "driver/DiscStructure.h"
#include "driver/DriveWait.h"
#include "driver/DriverOpen.h"
#include "driver/DriverContext.h"
#include "driver/DvdMinusRecording.h"
#include "driver/DvdMinusRwOverwrite.h"
#include "driver/BlockWriteOps.h"
#include "driver/DvdPlusClosing.h"
#include "driver/DvdRamRecording.h"
#include "driver/DvdPlusRwOps.h"
#include "driver/DvdRecordingOps.h"
#include "driver/FixedAnswerOps.h"
#include "driver/MediaInfoOps.h"
#include "driver/MmcModePageOps.h"
#include "driver/RandomAccessOps.h"
#include "driver/ReadMediaOps.h"
#include "driver/ScsiModePageOps.h"
#include "driver/TrayCaps.h"
#include "driver/WriteSpeedEnum.h"
#include "device/ScsiBaseDevice.h"

void SetDriverName(char (&name)[kDriverNameBytes], const char* text)
{
    std::memset(name, ' ', kDriverNameBytes - 1);
    name[kDriverNameBytes - 1] = 0;
    const size_t length = std::strlen(text);
    std::memcpy(name, text, length < kDriverNameBytes - 1 ? length : kDriverNameBytes - 1);
}

void AllocMediaOpTables(MediaDriver* copy)
{
    for (MediaOpTable*& table : copy->tables)
        table = new MediaOpTable;
}

void CopyMediaDriver(MediaDriver* destination, const MediaDriver* source)
{
    // Everything before the table pointers: the name and the driver operations.
    std::memcpy(destination, source, offsetof(MediaDriver, tables));
    for (int i = 0; i < kDiscTypeCount; ++i)
        *destination->tables[i] = *source->tables[i];
}

void FreeMediaOpTables(MediaDriver* copy)
{
    for (MediaOpTable*& table : copy->tables) {
        delete table;
        table = nullptr;
    }
}

namespace fixed_answer {
std::int32_t noCapacity(MediaObject*) { return 0; }
bool noFirstWriteAddress(MediaObject*, std::int32_t, std::int32_t, std::int32_t, std::uint32_t*) { return false; }
bool beginDone(MediaObject*, orbx::IInterface*, const WriteOptions*) { return true; }
bool openTrackDone(MediaObject*, orbx::IInterface*, const WriteOptions*, bool, std::uint32_t*, std::uint32_t*)
{
    return true;
}
bool closeTrackDone(MediaObject*, orbx::IInterface*, const WriteOptions*, bool, std::uint32_t, std::uint32_t)
{
    return true;
}
bool endTaoDone(MediaObject*, orbx::IInterface*, MediaProgress, void*) { return true; }
bool closeRaSessionDone(MediaObject*, std::int32_t, MediaProgress, void*) { return true; }
bool noManufacturer(MediaObject*, MediaManufacturerRecord*) { return false; }
orbx::IEnum* noWriteSpeeds(MediaObject*) { return nullptr; }
} // namespace fixed_answer

namespace {

using namespace fixed_answer;
constexpr auto kCdBlocking = +[](MediaObject*) -> std::uint32_t { return 1; };
constexpr auto kDvdBlocking = +[](MediaObject*) -> std::uint32_t { return 16; };
constexpr auto kBdBlocking = +[](MediaObject*) -> std::uint32_t { return 32; };

// What every table has: its transfer limit.
MediaOpTable baseTable()
{
    MediaOpTable t{};
    t.queryMaxTransferLength = QueryMaxTransferLength;
    return t;
}

// The slots of the tables that read sequentially recorded discs: no formats, a read-only
// random-access area, the track state from the track information.
MediaOpTable withSequentialArea(MediaOpTable t)
{
    t.enumFormats = NoFormats;
    t.getRaCaps = SequentialRACaps;
    t.readTrackState = ReadTrackStateFromTrackInfo;
    return t;
}

// The CD tables: MMC reading, the CD read speed and audio playback.
MediaOpTable withCdReading(MediaOpTable t)
{
    t.getReaderCaps = GetReaderCapsCD;
    t.setReadOptions = SetReadOptionsCD;
    t.read = ReadMMC;
    t.playAudio = PlayAudio;
    t.stopAudio = StopAudio;
    t.pauseResumeAudio = PauseResumeAudio;
    return t;
}

// Every DVD, BD and HD DVD table: the read speed through SET CD SPEED or SET STREAMING.
MediaOpTable withDvdReadSpeed(MediaOpTable t)
{
    t.setReadOptions = SetReadOptionsDVD;
    return t;
}

// Every DVD table: the DVD reader capabilities and the burst cutting area.
MediaOpTable withDvdReading(MediaOpTable t)
{
    t.getReaderCaps = GetReaderCapsDVD;
    t.readMediaBcaInfo = ReadMediaBCAInfoDVD;
    return withDvdReadSpeed(t);
}

// Every BD table: the BD-ROM reader capabilities and the disc information's identification.
MediaOpTable withBdReading(MediaOpTable t)
{
    t.getReaderCaps = GetReaderCapsBD;
    t.readMediaManufacturerInfo = ReadMediaManufacturerInfoBD;
    t.readMediaBcaInfo = ReadMediaBCAInfoBD;
    return withDvdReadSpeed(t);
}

// The DVD and BD write tables: write speeds from GET PERFORMANCE.
MediaOpTable withPerformanceSpeeds(MediaOpTable t)
{
    t.enumWriteSpeeds = EnumWriteSpeedsFromPerformance;
    return t;
}

MediaOpTable readOnlyGeneric()
{
    MediaOpTable t = baseTable();
    t.getReaderCaps = EmptyReaderCaps;
    t.getRaCaps = EmptyRACaps;
    t.getWriterCaps = EmptyWriterCaps;
    t.enumFormats = NoFormats;
    t.readMediaManufacturerInfo = noManufacturer;
    t.enumWriteSpeeds = noWriteSpeeds;
    t.readMediaBcaInfo = NoMediaBCAInfo;
    return t;
}

MediaOpTable readTable(std::uint32_t (*blocking)(MediaObject*), bool manufacturerFalse)
{
    MediaOpTable t = withSequentialArea(baseTable());
    t.getWriterCaps = EmptyWriterCaps;
    t.getCapacity = noCapacity;
    t.getBlockingFactor = blocking;
    if (manufacturerFalse)
        t.readMediaManufacturerInfo = noManufacturer;
    t.enumWriteSpeeds = noWriteSpeeds;
    t.read = ReadMMCSized;
    return t;
}

MediaOpTable cdReadTable()
{
    MediaOpTable t = withCdReading(readTable(kCdBlocking, true));
    t.readMediaBcaInfo = NoMediaBCAInfo;
    return t;
}

// The SCSI-2 readers: the reader drive class reads, without the capabilities page.
MediaOpTable scsiCdReadTable()
{
    MediaOpTable t = cdReadTable();
    t.getReaderCaps = GetReaderCapsScsi;
    t.setReadOptions = SetReadOptionsScsi;
    t.read = ReadScsi;
    return t;
}

MediaOpTable hdDvdReadTable()
{
    MediaOpTable t = withDvdReadSpeed(readTable(kBdBlocking, false));
    t.getReaderCaps = GetReaderCapsHdDvd;
    t.readMediaManufacturerInfo = ReadMediaManufacturerInfoPhysical;
    t.readMediaBcaInfo = NoMediaBCAInfo;
    return t;
}

MediaOpTable cdWriteTable(bool legacy, bool bcaNone)
{
    MediaOpTable t = withCdReading(withSequentialArea(baseTable()));
    t.getWriterCaps = GetWriterCapsCD;
    t.getFirstWriteAddress = GetFirstWriteAddressCD;
    if (legacy) {
        t.setWriteOptions = SetWriteOptionsLegacy;
        t.beginTao = beginDone;
        t.openTrack = OpenTrackLegacy;
        t.endTao = EndTAOLegacy;
        t.getCapacity = GetCapacityLegacy;
    } else {
        t.setWriteOptions = SetWriteOptionsStreaming;
        t.beginSao = bcaNone ? BeginSAOCue : BeginSAOCueStripped;
        t.beginTao = BeginTAOPage;
        t.openTrack = OpenTrackMMC;
        t.endTao = EndTAOCloseSession;
        t.getCapacity = GetCapacityMMC;
    }
    t.beginSao = legacy ? BeginSAOLegacy : t.beginSao;
    t.endSao = EndSAOTrackList;
    t.closeTrack = CloseTrackFlush;
    // Legacy recorders write through their drive class; a DVD drive takes a cue-sheet
    // session's sectors stripped to their payload; every other CD writer takes WRITE(10).
    t.write = legacy ? WriteDriveClass : bcaNone ? WriteMMC10 : WriteStrippedPayload;
    t.getBlockingFactor = kCdBlocking;
    t.readMediaManufacturerInfo = noManufacturer;
    // A DVD writer blanks CD-RW with BLANK alone and asks for a burst cutting area as on DVD.
    if (bcaNone) {
        t.readMediaBcaInfo = NoMediaBCAInfo;
    } else {
        t.readMediaBcaInfo = ReadMediaBCAInfoDVD;
        t.eraseDisc = EraseDiscDvdBlank;
    }
    t.enumWriteSpeeds = legacy ? EnumWriteSpeedsFromSpeedRow : EnumWriteSpeedsFromCapabilities;
    return t;
}

MediaOpTable writeTable(std::uint32_t (*blocking)(MediaObject*))
{
    MediaOpTable t = baseTable();
    t.write = WriteMMC10;
    t.getBlockingFactor = blocking;
    t.read = ReadMMCSized;
    return t;
}

// DVD-R, DVD-R DL, DVD+R, DVD+R DL and BD-R read like the read tables.
MediaOpTable sequentialWriteTable(std::uint32_t (*blocking)(MediaObject*))
{
    return withSequentialArea(writeTable(blocking));
}

MediaOpTable dvdWriteTable() { return withPerformanceSpeeds(withDvdReading(writeTable(kDvdBlocking))); }

MediaOpTable dvdSequentialWriteTable() { return withSequentialArea(dvdWriteTable()); }

// The sequential DVD tables, DVD+RW, DVD-RW (RO) and BD-R: the free capacity and the next
// writable address from the track information.
MediaOpTable withFreeCapacity(MediaOpTable t)
{
    t.getCapacity = GetFreeCapacity;
    t.getFirstWriteAddress = GetNextWritableAddress;
    return t;
}

MediaOpTable dvdMinusR(MediaOpTable t, bool (*writerCaps)(MediaObject*, WriterCaps*))
{
    t = withFreeCapacity(t);
    t.getWriterCaps = writerCaps;
    return t;
}

MediaOpTable withBeginSao(MediaOpTable t, bool (*beginSao)(MediaObject*, orbx::IInterface*, const WriteOptions*))
{
    t.beginSao = beginSao;
    return t;
}

// The DVD-R tables: BLANK, and the maker from the pre-recorded lead-in.
MediaOpTable withDvdMinusIdentification(MediaOpTable t)
{
    t.eraseDisc = EraseDiscDvdBlank;
    t.readMediaManufacturerInfo = ReadPreRecordedManufacturerInfo;
    return t;
}

// The DVD-R family's recording: incremental through page 05 and track reservation, or at once.
MediaOpTable withDvdMinusRecording(MediaOpTable t, bool (*beginSao)(MediaObject*, orbx::IInterface*, const WriteOptions*))
{
    t.setWriteOptions = SetWriteOptionsDvdMinusR;
    t.beginSao = beginSao;
    t.endSao = EndSaoSynchronizeWait;
    t.beginTao = BeginTaoDvdOpc;
    t.openTrack = OpenTrackDvdMinusR;
    t.closeTrack = CloseTrackDvdMinusR;
    t.endTao = EndTaoCloseSessionWait;
    return withDvdMinusIdentification(t);
}

// BD is written without a write parameters page; every track is reserved.
MediaOpTable withBdRecording(MediaOpTable t, bool (*closeTrack)(MediaObject*, orbx::IInterface*, const WriteOptions*,
                                                                bool, std::uint32_t, std::uint32_t))
{
    t.setWriteOptions = SetWriteOptionsBd;
    t.beginSao = BeginSaoBd;
    t.endSao = EndSessionBd;
    t.beginTao = BeginTaoBd;
    t.openTrack = OpenTrackBd;
    t.closeTrack = closeTrack;
    t.endTao = EndSessionBd;
    return t;
}

MediaOpTable dvdPlusR(bool (*writerCaps)(MediaObject*, WriterCaps*))
{
    MediaOpTable t = dvdMinusR(dvdSequentialWriteTable(), writerCaps);
    t.readMediaManufacturerInfo = ReadAdipManufacturerInfo;
    // Incremental writing as on DVD-R, but without a page of packets and with the track
    // closed at once.
    t.setWriteOptions = SetWriteOptionsDvdPlusR;
    t.beginTao = BeginTaoDvdOpc;
    t.openTrack = OpenTrackDvdMinusR;
    t.closeTrack = CloseTrackImmedWait;
    t.endTao = CloseDvdPlusSession;
    t.endSao = EndDvdPlusSAO;
    return t;
}

MediaOpTable dvdPlusRDl()
{
    MediaOpTable t = dvdPlusR(GetWriterCapsDvdPlusRDl);
    t.beginSao = BeginDvdPlusRDlSAO;
    return t;
}

// The operations every random-access table shares; flushOnlyClose for the tables whose track
// close is a flush.
MediaOpTable withRandomAccess(MediaOpTable t, bool flushOnlyClose)
{
    t.flushRaTrack = FlushRATrackRecorder;
    t.verify = VerifyMMC10;
    t.writeAndVerify = WriteAndVerifyMMC10;
    if (flushOnlyClose)
        t.closeRaTrack = CloseRATrackFlush;
    return t;
}

// The random-access area of a DVD-RW, sequential or in restricted overwrite.
MediaOpTable withDvdMinusRwArea(MediaOpTable t, bool restrictedOverwrite)
{
    t.enumFormats = restrictedOverwrite ? EnumFormatsDvdMinusRwRo : EnumFormatsDvdMinusRw;
    t.formatRaTrack = FormatRATrackDvdMinusRw;
    t.closeRaSession = CloseRASessionDvdMinusRw;
    t.openRaTrack = OpenRATrackDvdMinusRw;
    t.closeRaTrack = CloseRATrackDvdMinusRw;
    t.getRaCaps = GetRACapsDvdMinusRw;
    t.readTrackState = restrictedOverwrite ? ReadTrackStateDvdMinusRwRo : ReadTrackStateDvdMinusRw;
    return t;
}

// Restricted overwrite records like the DVD-R family, but formats quickly before a track at
// once and writes its tracks in fixed packets.
MediaOpTable dvdMinusRwRo()
{
    MediaOpTable t = withDvdMinusRecording(
        withDvdMinusRwArea(withRandomAccess(withFreeCapacity(dvdWriteTable()), false), true), BeginSaoDvdMinusR);
    t.getWriterCaps = GetWriterCapsDvdMinusRwRo;
    t.beginTao = BeginTaoDvdMinusRwRo;
    t.openTrack = OpenTrackDvdMinusRwRo;
    return t;
}

MediaOpTable dvdPlusRw()
{
    MediaOpTable t = withRandomAccess(withFreeCapacity(dvdWriteTable()), true);
    t.readMediaManufacturerInfo = ReadAdipManufacturerInfo;
    t.setWriteOptions = SetWriteOptionsDvdPlusR;
    t.eraseDisc = EraseByFormattingOnly;
    t.openTrack = openTrackDone;
    t.closeTrack = closeTrackDone;
    t.getWriterCaps = GetWriterCapsDvdPlusRw;
    t.beginSao = StartDvdPlusRwFormat;
    t.beginTao = StartDvdPlusRwFormat;
    t.enumFormats = EnumFormatsDvdPlusRw;
    t.formatRaTrack = FormatRATrackDvdPlusRw;
    t.closeRaSession = CloseRASessionDvdPlusRw;
    t.openRaTrack = OpenRATrackDvdPlusRw;
    t.getRaCaps = GetRACapsDvdPlusRw;
    t.readTrackState = ReadTrackStateDvdPlusRw;
    return t;
}

MediaOpTable dvdRam()
{
    MediaOpTable t = withRandomAccess(dvdWriteTable(), true);
    t.readMediaManufacturerInfo = ReadMediaManufacturerInfoPhysical;
    t.getWriterCaps = GetWriterCapsDvdRam;
    t.getCapacity = GetCapacityDvdRam;
    t.getFirstWriteAddress = noFirstWriteAddress;
    t.setWriteOptions = SetWriteOptionsDvdRam;
    t.endSao = EndSaoDvdRam;
    t.openTrack = OpenTrackDvdRam;
    t.closeTrack = CloseTrackDvdRam;
    t.eraseDisc = EraseDiscDvdRam;
    t.enumFormats = EnumFormatsDvdRam;
    t.formatRaTrack = FormatRATrackDvdRam;
    t.openRaTrack = OpenRATrackDvdRam;
    t.getRaCaps = GetRACapsDvdRam;
    t.readTrackState = ReadTrackStateDvdRam;
    t.beginSao = beginDone;
    t.beginTao = beginDone;
    t.endTao = endTaoDone;
    t.closeRaSession = closeRaSessionDone;
    return t;
}

MediaOpTable bdR()
{
    MediaOpTable t = withPerformanceSpeeds(withBdReading(sequentialWriteTable(kBdBlocking)));
    t.getWriterCaps = GetWriterCapsBdR;
    return t;
}

MediaOpTable bdRe()
{
    MediaOpTable t = withRandomAccess(withPerformanceSpeeds(withBdReading(writeTable(kBdBlocking))), true);
    t.getWriterCaps = GetWriterCapsBdRe;
    t.eraseDisc = EraseOverwritableDisc;
    t.getFirstWriteAddress = noFirstWriteAddress;
    t.closeRaSession = closeRaSessionDone;
    t.getCapacity = GetCapacityBdRe;
    t.enumFormats = EnumFormatsBdRe;
    t.formatRaTrack = FormatRATrackBdRe;
    t.openRaTrack = OpenRATrackDvdPlusRw;
    t.getRaCaps = GetRACapsBdRe;
    t.readTrackState = ReadTrackStateBdRe;
    return t;
}

// The tables whose discs are blanked with BLANK.
MediaOpTable withBlankErase(MediaOpTable t)
{
    t.eraseDisc = EraseDiscBlank;
    return t;
}

// Static tables: written once here, never changed; records point at them without const only
// because per-drive copies are edited through the same field.
MediaOpTable gReadOnlyGenericOps = readOnlyGeneric();
MediaOpTable gCdReadOps = cdReadTable();
MediaOpTable gScsiCdReadOps = scsiCdReadTable();
MediaOpTable gDvdReadOps = withDvdReading(readTable(kDvdBlocking, true));
MediaOpTable gBdReadOps = withBdReading(readTable(kBdBlocking, false));
MediaOpTable gHdDvdReadOps = hdDvdReadTable();
MediaOpTable gCdWriteOps = withBlankErase(cdWriteTable(false, true));
MediaOpTable gDvdDriveCdWriteOps = cdWriteTable(false, false);
MediaOpTable gLegacyCdWriteOps = withBlankErase(cdWriteTable(true, true));
MediaOpTable gDvdMinusROps = withDvdMinusRecording(dvdMinusR(dvdSequentialWriteTable(), GetWriterCapsDvdMinusR),
                                                   BeginSaoDvdMinusR);
MediaOpTable gDvdMinusRDlOps =
    withDvdMinusRecording(dvdMinusR(dvdSequentialWriteTable(), GetWriterCapsDvdMinusRDl), BeginSaoDvdMinusRDl);
MediaOpTable gDvdPlusROps = withBlankErase(withBeginSao(dvdPlusR(GetWriterCapsDvdPlusR), BeginDvdPlusSAOSlot));
MediaOpTable gDvdPlusRDlOps = withBlankErase(dvdPlusRDl());
MediaOpTable gBdROps = withBdRecording(withBlankErase(withFreeCapacity(bdR())), CloseTrackImmedWait);
MediaOpTable gDvdMinusRwOps = withDvdMinusRecording(
    withDvdMinusRwArea(withRandomAccess(dvdMinusR(dvdWriteTable(), GetWriterCapsDvdMinusR), false), false),
    BeginSaoDvdMinusR);
MediaOpTable gDvdMinusRwRoOps = dvdMinusRwRo();
MediaOpTable gDvdPlusRwOps = dvdPlusRw();
MediaOpTable gDvdRamOps = dvdRam();
MediaOpTable gBdReOps = withBdRecording(bdRe(), CloseTrackDvdMinusR);

std::uint8_t* recorderTransferBuffer(DriverContext* context)
{
    return context->recorder ? context->recorder->getTransferBuffer() : nullptr;
}

void doNothing(DriverContext*) {}

// The driver operations every record has; the others are filled by the records themselves.
MediaDriver baseRecord(const char* name)
{
    MediaDriver d{};
    SetDriverName(d.name, name);
    d.open = OpenDriver;
    d.close = CloseDriver;
    d.getDeviceInfo = GetDeviceInfo;
    d.getTransferBuffer = recorderTransferBuffer;
    d.reserved = doNothing;
    d.getSenseInfo = GetSenseInfo;
    d.setExclusiveAccess = SetExclusiveAccess;
    return d;
}

using Tables = std::array<MediaOpTable*, kDiscTypeCount>;

MediaDriver record(const char* name, const Tables& tables)
{
    MediaDriver d = baseRecord(name);
    std::copy(tables.begin(), tables.end(), d.tables);
    return d;
}

// The records that talk MMC to the drive: their mode pages through MODE SENSE/SELECT(10).
MediaDriver withStructure(MediaDriver d, orbx::ICDInfo* (*read)(DriverContext*, std::uint32_t))
{
    d.readCdStructure = read;
    return d;
}

MediaDriver withMmcModePages(MediaDriver d)
{
    d.modeSense = MMCDriverModeSense;
    d.modeSelect = MMCDriverModeSelect;
    return d;
}

// The drive-control operations of every record that reaches the disc (all but "DEF-DRV").
MediaDriver withDriveControl(MediaDriver d)
{
    d.waitForCompletion = WaitForCompletion;
    d.openTray = OpenTray;
    d.closeTray = CloseTray;
    d.lockTray = LockTray;
    d.getMechanismStatus = GetMechanismStatus;
    d.getBufferCapacity = GetBufferCapacity;
    d.getTrayCaps = GetTrayCaps;
    return d;
}

// The records of drives that do not report their buffer.
MediaDriver withoutBufferCapacity(MediaDriver d)
{
    d.getBufferCapacity = nullptr;
    return d;
}

// SCSI-2 drives: their mode pages through the 6-byte commands, no mechanism status.
MediaDriver withScsi2(MediaDriver d)
{
    d.modeSense = SCSI2DriverModeSense;
    d.modeSelect = SCSI2DriverModeSelect;
    d.getMechanismStatus = GetMechanismStatusZero;
    return d;
}

MediaDriver defaultRecord(MediaDriver d)
{
    d.open = OpenDefaultDriver;
    return d;
}

// The reading records: their own CD tables, then DVD, BD and HD DVD read tables.
Tables readingTables(MediaOpTable* cdRom, MediaOpTable* cdR, MediaOpTable* cdRw)
{
    Tables t;
    t.fill(&gDvdReadOps);
    t[kCdRom] = cdRom;
    t[kCdR] = cdR;
    t[kCdRw] = cdRw;
    for (int i = kBdRom; i <= kBdRe; ++i)
        t[i] = &gBdReadOps;
    for (int i = kHdDvdRom; i <= kHdDvdRw; ++i)
        t[i] = &gHdDvdReadOps;
    return t;
}

Tables readOnlyTables(MediaOpTable* cdRom)
{
    Tables t;
    t.fill(&gReadOnlyGenericOps);
    t[kCdRom] = cdRom;
    return t;
}

Tables mmcDvdTables()
{
    Tables t = readingTables(&gCdReadOps, &gDvdDriveCdWriteOps, &gDvdDriveCdWriteOps);
    t[kDvdRam] = &gDvdRamOps;
    t[kDvdMinusR] = &gDvdMinusROps;
    t[kDvdPlusR] = &gDvdPlusROps;
    t[kDvdMinusRw] = &gDvdMinusRwOps;
    t[kDvdPlusRw] = &gDvdPlusRwOps;
    t[kDvdPlusRDl] = &gDvdPlusRDlOps;
    t[kDvdMinusRwRo] = &gDvdMinusRwRoOps;
    t[kDvdMinusRDl] = &gDvdMinusRDlOps;
    t[kBdR] = &gBdROps;
    t[kBdRe] = &gBdReOps;
    return t;
}

} // namespace

namespace media_tables {
const MediaOpTable &ReadOnlyGenericOps = gReadOnlyGenericOps, &CdReadOps = gCdReadOps,
                   &ScsiCdReadOps = gScsiCdReadOps, &DvdReadOps = gDvdReadOps, &BdReadOps = gBdReadOps,
                   &HdDvdReadOps = gHdDvdReadOps, &CdWriteOps = gCdWriteOps,
                   &DvdDriveCdWriteOps = gDvdDriveCdWriteOps, &LegacyCdWriteOps = gLegacyCdWriteOps,
                   &DvdMinusROps = gDvdMinusROps, &DvdMinusRDlOps = gDvdMinusRDlOps, &DvdPlusROps = gDvdPlusROps,
                   &DvdPlusRDlOps = gDvdPlusRDlOps, &BdROps = gBdROps, &DvdMinusRwOps = gDvdMinusRwOps,
                   &DvdMinusRwRoOps = gDvdMinusRwRoOps, &DvdPlusRwOps = gDvdPlusRwOps, &DvdRamOps = gDvdRamOps,
                   &BdReOps = gBdReOps;
} // namespace media_tables

const MediaDriver kMmcWriterDriver = withStructure(
    withDriveControl(
        withMmcModePages(record("MMCWDEF-DRV", readingTables(&gCdReadOps, &gCdWriteOps, &gCdWriteOps)))),
    ReadCDStructureMMC);
const MediaDriver kCwDriver = withStructure(
    withDriveControl(
        withMmcModePages(record("CW-DRV", readingTables(&gCdReadOps, &gLegacyCdWriteOps, &gLegacyCdWriteOps)))),
    ReadCDStructureMMC);
const MediaDriver kMmcReaderDriver = withStructure(
    withDriveControl(withMmcModePages(record("MMCRDEF-DRV", readingTables(&gCdReadOps, &gCdReadOps, &gCdReadOps)))),
    ReadCDStructureMmcReader);
const MediaDriver kScsiReaderDriver = withStructure(
    withoutBufferCapacity(withScsi2(withDriveControl(record("SCIRDEF-DRV", readOnlyTables(&gScsiCdReadOps))))),
    ReadCDStructureScsiReader);
const MediaDriver kMmcRewriterDriver = withStructure(
    withoutBufferCapacity(withDriveControl(
        withMmcModePages(record("MMCRWDF-DRV", readingTables(&gCdReadOps, &gCdReadOps, &gCdReadOps))))),
    ReadCDStructureMMC);
const MediaDriver kDefaultDriver = defaultRecord(record("DEF-DRV", readOnlyTables(&gReadOnlyGenericOps)));
const MediaDriver kMmcDvdDriver =
    withStructure(withDriveControl(withMmcModePages(record("MMC-DVD-+RW", mmcDvdTables()))), ReadCDStructureMMC);
const MediaDriver* const kStaticDrivers[7] = {&kMmcWriterDriver, &kCwDriver, &kMmcReaderDriver, &kScsiReaderDriver,
                                              &kMmcRewriterDriver, &kDefaultDriver, &kMmcDvdDriver};

#pragma once
// The media-driver model: a driver record is a name, 17 operations on the drive as a whole
// and, per disc type, a table of 37 media operations. Static records share tables between
// disc types; a per-drive copy owns one table per disc type, so that the driver mapper can
// change an operation for one disc type without touching the others. Every operation is
// called only after its pointer was tested: a null entry means unsupported.
#include <cstdint>

namespace orbx {
class IEnum;
class IInterface;
class IManager;
class IModePage;
class IProperties;
class ICDInfo;
class IRAAreaFormat;
} // namespace orbx

struct DriverContext;
struct MediaObject;
struct MediaDriver;
struct DriveInfo;
struct SenseInfo;

// Records of the media operations, defined with the operations that fill them.
struct ReaderCaps;
struct WriterCaps;
struct WriteOptions;
struct ReadOptions;
struct ReadRequest;
struct RACaps;
struct TrackState;
struct TrayCaps;
struct MediaManufacturerRecord;
struct MediaBCARecord;
struct WaitStatus;

// The disc types of the library, 0 CD-ROM to 19 HDDVD-RW, as indices into the tables.
enum DiscTypeIndex : std::int32_t {
    kCdRom, kCdR, kCdRw, kDvdRom, kDvdRam, kDvdMinusR, kDvdPlusR, kDvdMinusRw, kDvdPlusRw, kDvdPlusRDl,
    kDvdMinusRwRo, kDvdMinusRDl, kDvdMinusRDlLj, kBdRom, kBdR, kBdRRr, kBdRe, kHdDvdRom, kHdDvdR, kHdDvdRw,
};
constexpr int kDiscTypeCount = 20;
constexpr int kMediaOpCount = 37;
constexpr int kDriverOpCount = 17;
constexpr int kDriverNameBytes = 32;

struct WaitStopEntry;

// Progress of a wait for the drive, in per cent (negative while the drive reports none).
using WaitProgress = void (*)(void* argument, double percent);
// Progress of the long media operations: the caller's callback, handed on to the waits.
using MediaProgress = WaitProgress;

// The 37 media operations of one disc type, in slot order.
struct MediaOpTable {
    bool (*getReaderCaps)(MediaObject*, ReaderCaps*);                                         // 0
    bool (*getWriterCaps)(MediaObject*, WriterCaps*);                                         // 1
    std::int32_t (*getCapacity)(MediaObject*);                                                // 2
    bool (*getFirstWriteAddress)(MediaObject*, std::int32_t trackType, std::int32_t sectorType,
                                 std::int32_t track, std::uint32_t* address);                 // 3
    bool (*setWriteOptions)(MediaObject*, orbx::IInterface* disc, const WriteOptions*);       // 4
    bool (*beginSao)(MediaObject*, orbx::IInterface* session, const WriteOptions*);           // 5
    bool (*endSao)(MediaObject*, orbx::IInterface* session, MediaProgress, void*);            // 6
    void (*reserved7)();                                                                      // 7
    void (*reserved8)();                                                                      // 8
    bool (*beginTao)(MediaObject*, orbx::IInterface* session, const WriteOptions*);           // 9
    bool (*openTrack)(MediaObject*, orbx::IInterface* track, const WriteOptions*, bool lastSession,
                      std::uint32_t* status, std::uint32_t* nextWritable);                    // 10
    bool (*closeTrack)(MediaObject*, orbx::IInterface* track, const WriteOptions*, bool lastSession,
                       std::uint32_t status, std::uint32_t endAddress);                       // 11
    bool (*endTao)(MediaObject*, orbx::IInterface* session, MediaProgress, void*);            // 12
    void (*reserved13)();                                                                     // 13
    void (*reserved14)();                                                                     // 14
    bool (*write)(MediaObject*, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize,
                  bool last);                                                                 // 15
    std::uint32_t (*getBlockingFactor)(MediaObject*);                                         // 16
    bool (*eraseDisc)(MediaObject*, bool quick, MediaProgress, void*);                        // 17
    bool (*setReadOptions)(MediaObject*, const ReadOptions*);                                 // 18
    bool (*read)(MediaObject*, void* destination, std::uint32_t size, const ReadRequest*,
                 std::uint32_t* bytesRead, std::uint32_t* bytesPerSector);                    // 19
    bool (*playAudio)(MediaObject*, std::uint32_t address, std::uint32_t length);             // 20
    bool (*stopAudio)(MediaObject*);                                                          // 21
    bool (*pauseResumeAudio)(MediaObject*, bool resume);                                      // 22
    orbx::IEnum* (*enumFormats)(MediaObject*, std::int32_t area);                             // 23
    bool (*formatRaTrack)(MediaObject*, std::int32_t area, orbx::IRAAreaFormat*, MediaProgress, void*);  // 24
    bool (*closeRaSession)(MediaObject*, std::int32_t area, MediaProgress, void*);            // 25
    bool (*openRaTrack)(MediaObject*, std::int32_t area, std::uint32_t readKBs, std::uint32_t writeKBs);  // 26
    bool (*flushRaTrack)(MediaObject*);                                                       // 27
    bool (*verify)(MediaObject*, std::uint32_t address, std::uint32_t blocks, std::uint32_t blockSize);  // 28
    bool (*writeAndVerify)(MediaObject*, std::uint32_t address, std::uint32_t blocks,
                           std::uint32_t blockSize);                                          // 29
    bool (*closeRaTrack)(MediaObject*, std::int32_t area);                                    // 30
    bool (*getRaCaps)(MediaObject*, RACaps*);                                                 // 31
    bool (*readTrackState)(MediaObject*, std::int32_t area, TrackState*);                     // 32
    bool (*readMediaManufacturerInfo)(MediaObject*, MediaManufacturerRecord*);                // 33
    orbx::IEnum* (*enumWriteSpeeds)(MediaObject*);                                            // 34
    std::uint32_t (*queryMaxTransferLength)(MediaObject*);                                    // 35
    bool (*readMediaBcaInfo)(MediaObject*, MediaBCARecord*);                                  // 36
};
static_assert(sizeof(MediaOpTable) == kMediaOpCount * sizeof(void*), "37 slots, nothing between them");

// The 17 driver operations, in order, then the 20 table pointers.
struct MediaDriver {
    char name[kDriverNameBytes];
    DriverContext* (*open)(const MediaDriver*, std::uint16_t hostAdapter, std::uint16_t target, orbx::IManager* owner,
                           orbx::IProperties* properties);                                   // 0
    void (*close)(DriverContext*);                                                            // 1
    bool (*getDeviceInfo)(DriverContext*, DriveInfo*);                                        // 2
    orbx::ICDInfo* (*readCdStructure)(DriverContext*, std::uint32_t flags);                   // 3
    bool (*waitForCompletion)(DriverContext*, std::uint32_t totalMs, std::int32_t polls, WaitProgress, void*,
                              WaitStatus*, WaitStopEntry* stops, std::int32_t stopCount);     // 4
    orbx::IModePage* (*modeSense)(DriverContext*, std::int32_t page, std::int32_t maxLength,
                                  std::int32_t subpage);                                      // 5
    bool (*modeSelect)(DriverContext*, orbx::IModePage*);                                     // 6
    bool (*openTray)(DriverContext*);                                                         // 7
    bool (*closeTray)(DriverContext*);                                                        // 8
    bool (*lockTray)(DriverContext*, bool lock);                                              // 9
    std::uint8_t* (*getTransferBuffer)(DriverContext*);                                       // 10
    void (*reserved)(DriverContext*);                                                         // 11
    bool (*getMechanismStatus)(DriverContext*, std::uint8_t* buffer, std::uint32_t length);   // 12
    bool (*getBufferCapacity)(DriverContext*, std::uint32_t* length, std::uint32_t* freeBytes);  // 13
    void (*getSenseInfo)(DriverContext*, SenseInfo*);                                         // 14
    bool (*setExclusiveAccess)(DriverContext*, bool exclusive);                               // 15
    bool (*getTrayCaps)(DriverContext*, TrayCaps*);                                           // 16
    MediaOpTable* tables[kDiscTypeCount];
};

// The seven static records.
extern const MediaDriver kMmcWriterDriver;     // "MMCWDEF-DRV"
extern const MediaDriver kCwDriver;            // "CW-DRV"
extern const MediaDriver kMmcReaderDriver;     // "MMCRDEF-DRV"
extern const MediaDriver kScsiReaderDriver;    // "SCIRDEF-DRV"
extern const MediaDriver kMmcRewriterDriver;   // "MMCRWDF-DRV"
extern const MediaDriver kDefaultDriver;       // "DEF-DRV"
extern const MediaDriver kMmcDvdDriver;        // "MMC-DVD-+RW"
// All seven in the order above.
extern const MediaDriver* const kStaticDrivers[7];

// The nineteen static tables.
namespace media_tables {
extern const MediaOpTable &ReadOnlyGenericOps, &CdReadOps, &ScsiCdReadOps, &DvdReadOps, &BdReadOps, &HdDvdReadOps,
    &CdWriteOps, &DvdDriveCdWriteOps, &LegacyCdWriteOps, &DvdMinusROps, &DvdMinusRDlOps, &DvdPlusROps, &DvdPlusRDlOps,
    &BdROps, &DvdMinusRwOps, &DvdMinusRwRoOps, &DvdPlusRwOps, &DvdRamOps, &BdReOps;
} // namespace media_tables

// A per-drive copy: AllocMediaOpTables, then CopyMediaDriver from a static record. The copy
// owns its 20 tables until FreeMediaOpTables; a context bound to it must be rebound first.
void AllocMediaOpTables(MediaDriver* copy);
void CopyMediaDriver(MediaDriver* destination, const MediaDriver* source);
void FreeMediaOpTables(MediaDriver* copy);

// The driver name padded with blanks to 31 characters and closed by a NUL.
void SetDriverName(char (&name)[kDriverNameBytes], const char* text);

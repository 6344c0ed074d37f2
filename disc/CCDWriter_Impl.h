#pragma once
// The drive object, one per drive the device enumeration found. Four tables: the writer
// (interface numbers 0, 5 and 7), the internal reader (6 and 22), the drive's own status
// device (19) and the guard through which other objects reach the open driver under the
// drive's lock (139). It owns the drive's copy of the media-driver record and the open
// driver; every operation that reaches the drive takes the object lock, which is re-entrant.
// Reference counting has a lock of its own so that it never waits for the drive. Status
// queries are answered by a thread of the drive's own, which probes the drive only while it
// holds the object lock; the queries themselves take a lock of their own.
#include "core/Win32.h"

#include "orbx/IStatusDevice.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "disc/DriveLock.h"
#include "orbx/DriveStatus.h"
#include "disc/IDriverContextGuard.h"
#include "driver/MediaDriver.h"
#include "orbx/ReaderCaps.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace orbx {

class IBuffer;
class IManager;
class IReadStream;
class IStatusDeviceManager;

class CCDWriter_Impl final : public ICDWriter,
                             public ICDReader_Internal,
                             public IStatusDevice,
                             public IDriverContextGuard {
public:
    // The object has one reference. It references manager and statusDevices, copies driver
    // into a record of its own, binds context to that copy and takes the context over (closed
    // with the object). identification is not used.
    CCDWriter_Impl(IManager* manager, IStatusDeviceManager* statusDevices, const MediaDriver* driver,
                   DriverContext* context, TiXmlElement* identification, std::string name);
    CCDWriter_Impl(const CCDWriter_Impl&) = delete;
    CCDWriter_Impl& operator=(const CCDWriter_Impl&) = delete;

    // IInterface (every table)
    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // ICDReader (both drive faces)
    bool GetDeviceInfo(DriveInfo* out) override;                             // slot 3
    bool CanRead() override { return canRead_; }                             // slot 4
    void Close() override;                                                   // slot 5
    IString* GetDriverXML() override;                                        // slot 6
    ICDR* CreateDisc(std::uint32_t flags, std::int32_t* error) override;     // slot 7
    bool GetReadCaps(std::int32_t discType, ReaderCaps* out) override;       // slot 8
    bool OpenTray() override;                                                // slot 9
    bool CloseTray() override;                                               // slot 10
    bool LockTray(bool lock) override;                                       // slot 11
    void Nop() override;                                                     // slot 12
    bool GetMechanismStatus(MechanismStatus* out) override;                  // slot 13
    bool PlayAudio(ITrack* track, std::int32_t offset, std::int32_t length) override;  // slot 14
    bool StopAudio() override;                                               // slot 15
    bool PauseAudio() override;                                              // slot 16
    bool ResumeAudio() override;                                             // slot 17
    bool SetReadOptions(std::int32_t discType, const ReadOptions* options) override;  // slot 18
    bool GetReadOptions(std::int32_t discType, ReadOptions* out) override;   // slot 19
    // Answers within about timeoutMs: the thread's fresh probe, or state 2 and -1.0. A
    // thread that holds the drive's lock gets state 2 and -1.0 at once: the probe cannot run.
    void GetDriveStatus(DriveStatus* out, std::int32_t timeoutMs) override;  // slot 20
    IEnum* EnumReadSpeeds(std::int32_t discType) override;                   // slot 21
    bool GetTrayCaps(TrayCaps* out) override;                                // slot 22
    bool CanWrite() override { return canWrite_; }                           // slot 23

    // ICDWriter
    bool GetWriterCaps(std::int32_t discType, WriterCaps* out) override;     // slot 24
    bool WriteDisc(ICDR* disc, const WriteOptions* options) override;       // slot 25
    bool EraseDisc(ICDR* disc, std::uint8_t mode) override;                 // slot 26
    // flags bit 0: read every track's stream through; bit 1 (with bit 0): stream problems
    // are reported but do not fail the check.
    bool CanDiscBeWritten(ICDR* disc, const WriteOptions* options, std::uint32_t flags) override;  // slot 27
    bool FlushCache() override;                                              // slot 28
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 29

    // The drive's own, after the writer's slots; called only by the drive itself.
    // The stop event and the two semaphores of the status thread, each made once.
    virtual void CreateStatusSyncObjects();                                  // slot 30
    // Moves the buffer's blocks to the disc from *address on, on a thread of its own, while
    // the calling thread runs the buffer's fill loop; whole units of blockingFactor blocks,
    // a short last part padded with zero blocks. On return the filling is stopped and
    // *address is the block after the last one written. False with the thread's last error.
    virtual bool WriteBlocks(std::int32_t discType, std::uint32_t blockingFactor, std::uint32_t* address,
                             IBuffer* buffer);                               // slot 31
    // One session of the disc layout written as one stream, framed by "BeginSAO"/"EndSAO".
    virtual bool WriteSessionSAO(ICDR* disc, std::int32_t sessionIndex, const WriteOptions* options);  // slot 32
    // One session written track by track, framed by "BeginTAO"/"EndTAO".
    virtual bool WriteSessionTAO(ICDR* disc, std::int32_t sessionIndex, const WriteOptions* options);  // slot 33
    // The transfer buffer of a write: blocks of blockSize for bytes, more than one drive
    // transfer holds; the cached one while the block size stays. One reference for the caller.
    virtual IBuffer* GetWriteBuffer(std::int32_t discType, std::int32_t bytes, std::int32_t blockSize);  // slot 34

    // ICDReader_Internal
    IModePage* ModeSense(std::int32_t pageCode, std::int32_t length) override;  // slot 24
    bool ModeSelect(IModePage* page) override;                               // slot 25
    // Flags bit 0x800 lets only errors through while the structure is read.
    ICDInfo* ReadDiscInfo(std::uint32_t flags) override;                     // slot 26
    bool ReadSectors(std::int32_t discType, void* destination, std::uint32_t size, const ReadRequest* request,
                     std::uint32_t* bytesRead, std::uint32_t* bytesPerSector) override;  // slot 27
    std::int32_t GetBlockingFactor(std::int32_t discType) override;          // slot 28
    IInterface* CreateMediaManufacturerInfo(std::int32_t discType) override;  // slot 29
    IInterface* CreateMediaBCAInfo(std::int32_t discType) override;           // slot 30
    IEnum* EnumWriteSpeeds(std::int32_t discType) override;                  // slot 31

    // IStatusDevice: the drive's own class filter; everything else goes to the status-device
    // manager it was made with, naming the drive as sender. No lock.
    void SetClassFilter(std::int32_t messageClass, std::uint8_t filtered) override;  // slot 3
    std::uint8_t GetClassFilter(std::int32_t messageClass) override;         // slot 4
    bool IsFiltered(std::int32_t messageId) override;                        // slot 5
    void Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 IProperties* parameters) override;                          // slot 6
    void SetProgress(std::int32_t kind, std::int32_t percent) override;      // slot 7
    void SetProgress2(std::int32_t kind, std::int32_t percent) override;     // slot 8
    bool IsAborted(std::int32_t kind) override;                              // slot 9
    IProperties* CreateProperties() override;                                // slot 10
    void SetSpeed(std::int32_t kind, std::uint64_t value) override;          // slot 11

    // IDriverContextGuard
    void Lock() override;                                                    // slot 3
    DriverContext* GetDriverContext() override { return context_; }          // slot 4
    void Unlock() override;                                                  // slot 5

    // Inside the library: the drive's name ("Host:%d, Target:%d") and its open driver.
    const std::string& name() const { return name_; }
    DriverContext* driverContext() const { return context_; }

private:
    ~CCDWriter_Impl();
    // The object lock for one operation.
    class Hold : public DriveLock::Hold {
    public:
        explicit Hold(CCDWriter_Impl& drive) : DriveLock::Hold(drive.objectLock_) {}
    };
    static DWORD WINAPI driveStatusThread(void* drive);
    void runStatusThread();

    IInterface* sender() { return static_cast<ICDWriter*>(this); }
    IStatusDevice* statusDevice() { return static_cast<IStatusDevice*>(this); }
    // The disc type's media table and object: null for a type outside 0-19, a closed drive
    // or a driver without a table for it.
    MediaOpTable* table(std::int32_t discType) const;
    MediaObject* media(std::int32_t discType) const;
    void probeCapabilities();
    void closeHandle(HANDLE& handle);

    // The disc type of a disc layout, from its disc-type information; -1 when it has none.
    std::int32_t GetDiscTypeOf(ICDR* disc);

    // The block-write thread: its job lives on the heap, shared by the call and the thread, so
    // that a thread the call gave up on finishes on its own references.
    struct BlockWriteJob;
    static unsigned __stdcall blockWriteThread(void* job);
    static unsigned __stdcall fillLoopWatch(void* job);
    bool WriteBlocksLoop(BlockWriteJob& job);
    // The session writers' shared steps: data (the caller's reference is consumed) queued in
    // the buffer, behind a zero-filled backup unless options ask for none; the pre-fill.
    bool queueSource(IBuffer* buffer, IReadStream* data, const WriteOptions* options);
    bool preFill(IBuffer* buffer, std::int32_t level);

    bool recording_ = false;  // a disc write is under way; message 37 went out
    // WriteDisc keeps one write buffer for all its sessions. The buffer holds the drive as its
    // status device, so a cached buffer left behind by a session written on its own would keep
    // the drive alive for ever.
    bool writingDisc_ = false;
    struct SessionBufferCache {
        CCDWriter_Impl& drive;
        ~SessionBufferCache();
    };
    std::int32_t references_ = 1;
    // The disc write in progress: bytes written and to write (the divisor of the progress),
    // seconds spent in block-write loops.
    std::uint64_t bytesWritten_ = 0;
    std::uint64_t bytesToWrite_ = 0;
    double writeSeconds_ = 0.0;
    IBuffer* writeBuffer_ = nullptr;
    MediaDriver driver_{};
    DriverContext* context_;
    ReadOptions readOptions_[kDiscTypeCount] = {};
    IManager* manager_;
    IStatusDeviceManager* statusDevices_;
    std::uint8_t classFilter_[5] = {};
    DriveLock objectLock_;
    CRITICAL_SECTION referenceLock_;
    CRITICAL_SECTION statusLock_;
    bool statusLockLive_ = true;
    // Serialises status queries, which do not take the object lock.
    CRITICAL_SECTION queryLock_;
    HANDLE statusThread_ = INVALID_HANDLE_VALUE;
    HANDLE stopEvent_ = INVALID_HANDLE_VALUE;
    HANDLE replySemaphore_ = INVALID_HANDLE_VALUE;
    HANDLE requestSemaphore_ = INVALID_HANDLE_VALUE;
    DWORD statusThreadId_ = 0;
    // The thread's last probe and the library clock's milliseconds when it was taken.
    DriveStatus statusSample_{};
    std::uint32_t sampleTime_ = 0;
    struct Address {
        bool known = false;
        std::int32_t hostAdapter = 0, target = 0, lun = 0;
    } address_;
    bool canWrite_ = false;
    bool canRead_ = false;
    std::string name_;
};

} // namespace orbx

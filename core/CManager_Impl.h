#pragma once
// The library's root object: the manager interface, the status device and its registry,
// and the four dispatching interfaces of streams and file systems. CManager_Impl.cpp holds
// its construction, tear-down and core slots; each subsystem's slots sit in a file of their
// own, in the folder whose objects they make (stream/CManager_Impl_Streams.cpp for the
// streams', disc/CManager_Impl_Devices.cpp for the device enumeration's,
// disc/CManager_Impl_SystemInfo.cpp for the system report's, project/CManager_Impl_Projects.cpp
// for the project layer's). Only its reference count is interlocked; the host changes its
// lists and settings from one thread at a time.
#include "orbx/IManager.h"
#include "orbx/IMultiBlockReadStreamCreator.h"
#include "orbx/IMultiFilesystemEnumerator.h"
#include "orbx/IMultiReadStreamCreator.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IStatusDeviceManager.h"
#include "core/MessageTable.h"
#include "orbx/Win32MacroGuard.h"

#include "tavu/IMemoryManager.h"
#include "tavu/P.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TiXmlElement;
struct MediaDriver;

namespace drvdb {
class CDriverMapper;
} // namespace drvdb

namespace orbx {

class CMMCDiscScheme;
struct DetectedDevice;
// The drive stack's share of the manager (each drive's driver record, the driver choice),
// defined with the device slots so that this header names no type of the drive stack.
struct ManagerDriveTables;
struct ManagerDriveTablesDelete {
    void operator()(ManagerDriveTables* tables) const;
};

class CManager_Impl final : public IManager,
                            public IStatusDeviceManager,
                            public IStatusDevice,
                            public IMultiReadStreamCreator,
                            public IMultiWriteStreamCreator,
                            public IMultiFilesystemEnumerator,
                            public IMultiBlockReadStreamCreator {
public:
    // feedback gets a reference; without one a debug feedback is made. callbacks are
    // not reference-counted.
    CManager_Impl(IFeedback* feedback, IManagerCallbacks* callbacks);

    // IInterface, reached through every base.
    std::int32_t AddRef() override;                                          // slot 0
    std::int32_t Release() override;                                         // slot 1
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2

    // IManager
    bool SetFeedback(IFeedback* feedback, const std::uint8_t* filters) override;  // slot 3
    IFeedback* GetFeedback() override;                                       // slot 4
    IString* FormatMessage(std::int32_t messageId, IProperties* parameters) override;  // slot 5
    IString* FormatText(IString* text, IProperties* parameters) override;   // slot 6
    IString* GetMessageText(std::int32_t messageId) override;                // slot 7
    bool IsErrorCode(std::int32_t messageId) override;                       // slot 8
    bool IsStatusCode(std::int32_t messageId) override;                      // slot 9
    bool IsWarningCode(std::int32_t messageId) override;                     // slot 10
    std::int32_t GetMessageClass(std::int32_t messageId) override;           // slot 11, and IStatusDeviceManager slot 9
    void ReleaseAllDevices() override;                                       // slot 12
    std::int32_t EnumerateDevices(std::uint32_t* elapsedMs, IStatusDeviceManager* statusDevices,
                                  std::int32_t* databaseCount) override;     // slot 13
    std::int32_t GetWriterCount() override;                                  // slot 14
    ICDWriter* GetWriter(std::int32_t index) override;                       // slot 15
    std::int32_t GetReaderCount() override;                                  // slot 16
    ICDReader_Internal* GetReader(std::int32_t index) override;              // slot 17
    std::int32_t GetDriveCount() override;                                   // slot 18
    ICDReader_Internal* GetDrive(std::int32_t index) override;               // slot 19
    bool DisableAutorun() override;                                          // slot 20
    bool RestoreAutorun() override;                                          // slot 21
    void SetTempFileName(IString* name) override;                            // slot 22
    IString* GetTempFileName() override;                                     // slot 23
    bool DeleteTempFile() override;                                          // slot 24
    IString* CreateSystemInfoReport(std::uint32_t sections) override;        // slot 25
    IString* CreateString(const char* text, std::int32_t length) override;  // slot 26
    IString* CreateStringWUTF8(const wchar_t* text, std::int32_t length) override;  // slot 27
    IReadStream* CreateFileReadStream(IInterface* file, std::uint64_t start, std::uint64_t length,
                                      IStatusDevice* sd) override;           // slot 28
    IReadStream* CreateSectionedReadStream(IReadStream* source, std::uint64_t offset, std::uint64_t length,
                                           IStatusDevice* sd) override;      // slot 29
    IReadStream* CreateBufferReadStream(const void* data, std::uint32_t size, IStatusDevice* sd) override;  // slot 30
    IReadStream* CreateNullStream(std::uint64_t size, IStatusDevice* sd) override;  // slot 31
    IReadStream* CreateBackupOnErrorStream(IReadStream* primary, IReadStream* backup, std::uint32_t flags,
                                           IStatusDevice* sd) override;      // slot 32
    IReadStream* CopyToTempFileStream(IReadStream* source, IStatusDevice* sd) override;  // slot 33
    IReadStream* CreateBlock2NormalReadStream(IBlockReadStream* source, std::uint32_t bufferBlocks,
                                              IStatusDevice* sd) override;   // slot 34
    IReadStream* CreateConcatReadStream(IReadStream** streams, std::uint32_t count, IStatusDevice* sd) override;  // slot 35
    IBlockReadStream* CreateNormal2BlockStream(IReadStream* source, std::uint32_t blockSize,
                                               IStatusDevice* sd) override;  // slot 36
    IBlockReadStream* CreateFileBlockStream(IInterface* file, IStatusDevice* sd) override;  // slot 37
    void GetProcessorInfo(ProcessorInfoRecord* info) override;               // slot 38
    IReadStreamLocator* CreateReadStreamLocator(IString* name, IReadStreamLocator* parent, std::uint32_t flags,
                                                IInterface* owner, IStatusDevice* sd) override;  // slot 39
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) override;  // slot 40, and IReadStreamCreator slot 4
    IString* CreateStringUTF8(const char* text, std::int32_t length) override;  // slot 41
    IString* CreateStringW(const wchar_t* text, std::int32_t length) override;  // slot 42
    IReadStream* CreateReadStreamLocatorAutoStream(IReadStreamLocator* locator, IStatusDevice* sd) override;  // slot 43
    IReadStream* CreateOnDemandStream(OnDemandCreate create, OnDemandDestroy destroy, void* context,
                                      std::uint64_t size, IStatusDevice* sd) override;  // slot 44
    IReadStreamLocatorMap* CreateReadStreamLocatorMap() override;            // slot 45
    ICDProject* CreateCDProject() override;                                  // slot 46
    bool WriteStreamToFile(IReadStream* source, IString* path, std::uint64_t position,
                           IStatusDevice* sd) override;                      // slot 47
    IString* GetTempFileNameUnchecked() override;                            // slot 48
    void ReplaceTempFileName(IString* name) override;                        // slot 49
    IBlockReadStream* CreateConverterBlockReadStream(IBlockReadStream* source, std::int32_t headerBytes,
                                                     std::int32_t trailerBytes, std::uint32_t chunkBlocks,
                                                     const void* headerFill, const void* trailerFill,
                                                     IStatusDevice* sd) override;  // slot 50
    std::int32_t Reserved51(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override;  // slot 51
    bool Reserved52(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t) override;                                 // slot 52
    IThreadedReadStream* CreateThreadBufferedReadStream(IReadStream* source, std::uint32_t bytes,
                                                        IStatusDevice* sd) override;  // slot 53
    IBlockReadStream* CreateConcatBlockReadStream(IBlockReadStream** streams, std::uint32_t count,
                                                  IStatusDevice* sd) override;  // slot 54
    void NotifyShellOfCdromDrives() override;                                // slot 55
    IBlockReadStream* CreateIgnoreErrorBlockStream(IBlockReadStream* primary, IBlockReadStream* replacement,
                                                   IStatusDevice* sd) override;  // slot 56
    IBlockReadStream* CreateBufferBlockReadStream(const std::uint8_t* data, std::uint64_t blocksInMemory,
                                                  std::uint64_t blockCount, std::uint64_t blockSize,
                                                  IStatusDevice* sd) override;  // slot 57
    bool WriteStreamToUrl(IReadStream* source, IString* url, std::uint64_t offset, std::int32_t progressKind,
                          IStatusDevice* sd) override;                       // slot 58
    IReadStream* CreateBufferReadStream2(const void* data, std::uint32_t size, std::uint32_t ownership,
                                         IStatusDevice* sd) override;        // slot 59
    IString* PathToFileUrl(IString* path) override;                          // slot 60
    IString* FileUriToPathString(IString* url) override;                     // slot 61
    void ReleaseDevices(IStatusDeviceManager* statusDevices) override;       // slot 62
    IString* GetTempFolder() override;                                       // slot 63
    void SetTempFolder(IString* folder) override;                            // slot 64
    IString* GetTempPath() override;                                         // slot 65
    IBlockReadStream* CreateProjectedBlockStream(IBlockReadStream* source, std::uint64_t firstBlock,
                                                 std::uint64_t blockCount, std::uint64_t byteLimit,
                                                 IStatusDevice* sd) override;  // slot 66
    IBlockReadStream* CreateNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount,
                                            IStatusDevice* sd) override;     // slot 67
    IBlockReadStream* CreateBlockingBlockStream(IBlockReadStream* source, std::uint64_t sourceBlocksPerBlock,
                                                IStatusDevice* sd) override;  // slot 68
    IString* UnescapeUrl(IString* text) override;                            // slot 69
    IString* EscapeUrl(IString* text) override;                              // slot 70
    IVerifier* CreateReadStreamVerifier(IReadStream* stream) override;       // slot 71
    IThreadedWeakReadStream* CreateThreadedWeakReadStream(IWeakReadStream* source, std::uint32_t bytes,
                                                          IStatusDevice* sd) override;  // slot 72
    IWeakReadStream* CreateReadStream2WeakReadStream(IReadStream* source) override;  // slot 73
    IWeakReadStream* CreateConcatenatedWeakReadStreams(IWeakReadStream** streams, const double* weights,
                                                       std::uint32_t count, std::uint32_t extra) override;  // slot 74
    std::uint8_t SetExtendedDriveSearch(std::uint8_t on) override;           // slot 75
    std::uint8_t GetExtendedDriveSearch() override;                          // slot 76
    bool IsUserAdmin() override;                                             // slot 77
    IManagerCallbacks* SetHostCallbacks(IManagerCallbacks* callbacks) override;  // slot 78
    std::int32_t SetIntOption(std::int32_t value) override;                  // slot 79
    std::int32_t GetIntOption() override;                                    // slot 80
    tavu::IMemoryManager* GetMemoryManager() override;                       // slot 81
    void SetMemoryManager(tavu::IMemoryManager* memoryManager) override;     // slot 82
    void DeletingDestructor(std::uint32_t flags) override;                   // slot 83
    std::int32_t EnumRegistrySubkeys(HKEY__* root, const char* subkey, std::vector<char*>* names) override;  // slot 84

    // IStatusDeviceManager
    void AddStatusDevice(IStatusDevice* device) override;                    // slot 3
    std::int32_t RemoveStatusDevice(IStatusDevice* device) override;         // slot 4
    void Message(IInterface* from, std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                 IProperties* parameters) override;                          // slot 5
    void SetProgress(IInterface* from, std::int32_t kind, std::int32_t percent) override;   // slot 6
    void SetProgress2(IInterface* from, std::int32_t kind, std::int32_t percent) override;  // slot 7
    bool IsAborted(IInterface* from, std::int32_t kind) override;            // slot 8
    void SetSpeed(IInterface* from, std::int32_t kind, std::uint64_t value) override;  // slot 10

    // IStatusDevice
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

    // IReadStreamCreator / IMultiReadStreamCreator
    IReadStream* CreateReadStream(IString* url, IStatusDevice* sd) override;  // slot 3
    void AddReadStreamCreator(IReadStreamCreator* creator) override;         // slot 5
    void RemoveReadStreamCreator(IReadStreamCreator* creator) override;      // slot 6
    IEnum* EnumReadStreamCreators() override;                                // slot 7

    // IWriteStreamCreator / IMultiWriteStreamCreator
    IWriteStream* CreateWriteStream(IString* url, std::uint32_t mode, IStatusDevice* sd) override;  // slot 3
    IWriteStream* CreateWriteStreamFromLocator(IReadStreamLocator* locator, std::uint32_t mode,
                                               IStatusDevice* sd) override;  // slot 4
    bool DeleteFromLocator(IReadStreamLocator* locator) override;            // slot 5
    bool DeleteUrl(IString* url) override;                                   // slot 6
    void AddWriteStreamCreator(IWriteStreamCreator* creator) override;       // slot 7
    void RemoveWriteStreamCreator(IWriteStreamCreator* creator) override;    // slot 8
    IEnum* EnumWriteStreamCreators() override;                               // slot 9

    // IFilesystemEnumerator / IMultiFilesystemEnumerator
    IFilesystemCursor* OpenCursor(IString* url) override;                    // slot 3
    IFilesystemObject* GetObject(IString* url) override;                     // slot 4
    void AddFilesystemEnumerator(IFilesystemEnumerator* enumerator) override;     // slot 5
    void RemoveFilesystemEnumerator(IFilesystemEnumerator* enumerator) override;  // slot 6
    IEnum* EnumFilesystemEnumerators() override;                             // slot 7

    // IBlockReadStreamCreator / IMultiBlockReadStreamCreator
    IBlockReadStream* CreateBlockReadStream(IString* url, IStatusDevice* sd) override;  // slot 3
    IBlockReadStream* CreateBlockReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) override;  // slot 4
    void AddBlockReadStreamCreator(IBlockReadStreamCreator* creator) override;     // slot 5
    void RemoveBlockReadStreamCreator(IBlockReadStreamCreator* creator) override;  // slot 6
    IEnum* EnumBlockReadStreamCreators() override;                           // slot 7

    // Frees what the manager holds (drives, feedback, registered creators, the project
    // family's singletons, the temporary file name and log), as its destruction would, while
    // the object itself stays for the references that others still hold: ORBX_Cleanup ends
    // the manager's life this way. Runs once; the destructor runs it when nothing did.
    void TearDown();

    // Appends text (UTF-8 in the file, each line break as CR LF) to the device-enumeration
    // log, opening it on first use; a log that cannot be opened is skipped and tried again
    // next time.
    void WriteLog(const wchar_t* text);

    // The "orbx:device-enumeration" element of the last enumeration; null before the first.
    const TiXmlElement* enumerationReport() const { return report_.get(); }
    // The choice of driver record that the enumeration's driver mapper makes for each drive:
    // the bus scan's probe unless a test brings its own. The signature is the driver
    // mapper's selector.
    void setDriverSelector(std::function<const MediaDriver*(std::uint16_t hostAdapter, std::uint16_t target,
                                                            IManager* manager, IProperties* properties,
                                                            TiXmlElement* log)> selector);

private:
    // The contexts of the messages the manager reports about its own file operations.
    static constexpr std::int32_t kSelfReportContext1 = 19;
    static constexpr std::int32_t kSelfReportContext2 = 1;

    ~CManager_Impl();

    IStatusDevice* ownStatusDevice() { return static_cast<IStatusDevice*>(this); }
    // The built-in handlers of local files, embedded objects and whole discs, which the
    // constructor registers, and the disc scheme's farewell at the tear-down; they sit with
    // the stream slots, beside the handlers' classes.
    void addBuiltInHandlers();
    void dropDiscScheme();
    // Made on first use by the device slots.
    ManagerDriveTables& driveTables();
    IStatusDeviceManager* ownStatusDeviceManager() { return static_cast<IStatusDeviceManager*>(this); }
    bool openLog();
    // CreateFileReadStream with the file's local path already known (null: it is taken
    // from file).
    IReadStream* fileReadStream(IInterface* file, IString* path, std::uint64_t start, std::uint64_t length,
                                IStatusDevice* sd);
    // The steps of the device enumeration.
    void logLine(const char* text);
    void scanAdapter(std::int32_t hostAdapter, std::vector<DetectedDevice>& found);
    void identifyDevice(DetectedDevice& device, std::int32_t pass, drvdb::CDriverMapper& mapper,
                        IStatusDeviceManager* statusDevices);
    std::int32_t diagnoseWithoutDrives();

    std::atomic<std::int32_t> count_{1};
    IString* tempFolder_ = nullptr;
    IString* tempFileName_ = nullptr;
    // Read once by each forward: the host may change it while a worker's report is on its way.
    std::atomic<IFeedback*> feedback_{nullptr};
    // Drive objects, filled by the device enumeration; each holds one reference.
    std::vector<IInterface*> writers_;
    std::vector<IInterface*> readers_;
    std::vector<IInterface*> drives_;
    // One copy per drive of the drive list, in its order, each owning its tables; and the
    // driver selector a test set.
    std::unique_ptr<ManagerDriveTables, ManagerDriveTablesDelete> driveTables_;
    std::unique_ptr<TiXmlElement> report_;
    std::set<IStatusDevice*> statusDevices_;
    std::int32_t maxTargetCount_ = -1;
    std::uint8_t classFilters_[kMessageClassCount] = {};
    std::uint8_t extendedDriveSearch_ = 0;
    IManagerCallbacks* callbacks_ = nullptr;
    std::int32_t intOption_ = 0;
    bool enumerated_ = false;
    bool tornDown_ = false;
    void* log_ = nullptr;  // the log file's handle once open
    // The creators and enumerators asked in registration order; one reference each.
    std::vector<IBlockReadStreamCreator*> blockCreators_;
    std::vector<IReadStreamCreator*> readCreators_;
    std::vector<IWriteStreamCreator*> writeCreators_;
    std::vector<IFilesystemEnumerator*> enumerators_;
    // The "mmcdisc:" scheme, with one reference: the library's disc-cache list outlives the
    // manager, so the teardown tells the scheme to let its discs and the manager go.
    CMMCDiscScheme* discScheme_ = nullptr;
    std::uint32_t savedAutorun_ = 0;
    bool autorunChanged_ = false;
    tavu::P<tavu::IMemoryManager> memoryManager_;
};

} // namespace orbx

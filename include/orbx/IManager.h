#pragma once
// The library's root object, one per process. A returned interface carries one reference
// for the caller unless its line says otherwise.
#include "orbx/IInterface.h"
#include "orbx/Win32MacroGuard.h"

#include <cstdint>
#include <vector>

struct HKEY__;

namespace tavu {
class IMemoryManager;
}

namespace orbx {

class IBlockReadStream;
class ICDProject;
class ICDReader_Internal;
class ICDWriter;
class IFeedback;
class IManagerCallbacks;
class IProperties;
class IReadStream;
class IReadStreamLocator;
class IReadStreamLocatorMap;
class IStatusDevice;
class IStatusDeviceManager;
class IString;
class IThreadedReadStream;
class IThreadedWeakReadStream;
class IVerifier;
class IWeakReadStream;
struct ProcessorInfoRecord;

using OnDemandCreate = IReadStream* (*)(void* context);
// Takes back the stream that OnDemandCreate made, with its reference.
using OnDemandDestroy = void (*)(IReadStream* stream, void* context);

class IManager : public IInterface {
public:
    // filters: five class filters or null. Always true. A report already on its way from a
    // worker thread may still reach the feedback that this call replaces: a host keeps that
    // one alive until the operations it started have ended.
    virtual bool SetFeedback(IFeedback* feedback, const std::uint8_t* filters) = 0;  // slot 3
    virtual IFeedback* GetFeedback() = 0;                                    // slot 4
    // The id's text with its placeholders filled; narrow form UTF-8.
    virtual IString* FormatMessage(std::int32_t messageId, IProperties* parameters) = 0;  // slot 5
    virtual IString* FormatText(IString* text, IProperties* parameters) = 0;  // slot 6
    // The table text unchanged, narrow form as in the table.
    virtual IString* GetMessageText(std::int32_t messageId) = 0;             // slot 7
    virtual bool IsErrorCode(std::int32_t messageId) = 0;                    // slot 8
    virtual bool IsStatusCode(std::int32_t messageId) = 0;                   // slot 9
    virtual bool IsWarningCode(std::int32_t messageId) = 0;                  // slot 10
    virtual std::int32_t GetMessageClass(std::int32_t messageId) = 0;        // slot 11
    virtual void ReleaseAllDevices() = 0;                                    // slot 12
    // Releases the drives of the last run, then finds the drives and fills the lists of slots
    // 14 to 19. elapsedMs receives the run's milliseconds; statusDevices (null: the manager)
    // receives each drive's status device; databaseCount, when given, the number of drive
    // databases that opened. The result says why the lists may be empty:
    //   0  a reader or writer was found; or none was, yet every CD-ROM drive that the
    //      pass-through module sees reports itself working (the lists are empty then);
    //   1  none was found, and the pass-through module vor_spti.dll is not loaded, lacks its
    //      drive census or sees no CD-ROM drive. Whether the module is loaded in the process
    //      after the call tells "no module" from "no drives";
    //   2  none was found and every CD-ROM drive of the module reports access denied (5);
    //   3  as 2, but only some of them do;
    //   4  none was found and every CD-ROM drive reports Windows error 1381;
    //   5  as 4, but only some of them do;
    //   6  none was found and every CD-ROM drive is busy, locked or not ready (170, 32, 33, 21);
    //   7  as 6, but only some of them are;
    //   8  none was found and the drives fail for other reasons; also when memory ran out,
    //      with -120 as the thread's last error and the lists holding what was filed.
    virtual std::int32_t EnumerateDevices(std::uint32_t* elapsedMs, IStatusDeviceManager* statusDevices,
                                          std::int32_t* databaseCount) = 0;  // slot 13
    virtual std::int32_t GetWriterCount() = 0;                               // slot 14
    // Null for an index outside 0 to count - 1.
    virtual ICDWriter* GetWriter(std::int32_t index) = 0;                    // slot 15
    virtual std::int32_t GetReaderCount() = 0;                               // slot 16
    virtual ICDReader_Internal* GetReader(std::int32_t index) = 0;           // slot 17
    virtual std::int32_t GetDriveCount() = 0;                                // slot 18
    virtual ICDReader_Internal* GetDrive(std::int32_t index) = 0;            // slot 19
    virtual bool DisableAutorun() = 0;                                       // slot 20
    virtual bool RestoreAutorun() = 0;                                       // slot 21
    virtual void SetTempFileName(IString* name) = 0;                         // slot 22
    virtual IString* GetTempFileName() = 0;                                  // slot 23
    virtual bool DeleteTempFile() = 0;                                       // slot 24
    virtual IString* CreateSystemInfoReport(std::uint32_t sections) = 0;     // slot 25
    // Narrow text in the ANSI code page; a negative length means up to the terminator.
    virtual IString* CreateString(const char* text, std::int32_t length) = 0;  // slot 26
    virtual IString* CreateStringWUTF8(const wchar_t* text, std::int32_t length) = 0;  // slot 27
    virtual IReadStream* CreateFileReadStream(IInterface* file, std::uint64_t start, std::uint64_t length,
                                              IStatusDevice* sd) = 0;        // slot 28
    virtual IReadStream* CreateSectionedReadStream(IReadStream* source, std::uint64_t offset,
                                                   std::uint64_t length, IStatusDevice* sd) = 0;  // slot 29
    // Reads the size bytes at data in place and never frees them: the caller keeps the block
    // alive and unchanged until the stream's last release.
    virtual IReadStream* CreateBufferReadStream(const void* data, std::uint32_t size, IStatusDevice* sd) = 0;  // slot 30
    virtual IReadStream* CreateNullStream(std::uint64_t size, IStatusDevice* sd) = 0;  // slot 31
    virtual IReadStream* CreateBackupOnErrorStream(IReadStream* primary, IReadStream* backup,
                                                   std::uint32_t flags, IStatusDevice* sd) = 0;  // slot 32
    virtual IReadStream* CopyToTempFileStream(IReadStream* source, IStatusDevice* sd) = 0;  // slot 33
    virtual IReadStream* CreateBlock2NormalReadStream(IBlockReadStream* source, std::uint32_t bufferBlocks,
                                                      IStatusDevice* sd) = 0;  // slot 34
    virtual IReadStream* CreateConcatReadStream(IReadStream** streams, std::uint32_t count,
                                                IStatusDevice* sd) = 0;      // slot 35
    virtual IBlockReadStream* CreateNormal2BlockStream(IReadStream* source, std::uint32_t blockSize,
                                                       IStatusDevice* sd) = 0;  // slot 36
    virtual IBlockReadStream* CreateFileBlockStream(IInterface* file, IStatusDevice* sd) = 0;  // slot 37
    virtual void GetProcessorInfo(ProcessorInfoRecord* info) = 0;            // slot 38
    virtual IReadStreamLocator* CreateReadStreamLocator(IString* name, IReadStreamLocator* parent,
                                                        std::uint32_t flags, IInterface* owner,
                                                        IStatusDevice* sd) = 0;  // slot 39
    virtual IReadStream* CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) = 0;  // slot 40
    virtual IString* CreateStringUTF8(const char* text, std::int32_t length) = 0;  // slot 41
    virtual IString* CreateStringW(const wchar_t* text, std::int32_t length) = 0;  // slot 42
    virtual IReadStream* CreateReadStreamLocatorAutoStream(IReadStreamLocator* locator, IStatusDevice* sd) = 0;  // slot 43
    virtual IReadStream* CreateOnDemandStream(OnDemandCreate create, OnDemandDestroy destroy, void* context,
                                              std::uint64_t size, IStatusDevice* sd) = 0;  // slot 44
    virtual IReadStreamLocatorMap* CreateReadStreamLocatorMap() = 0;         // slot 45
    virtual ICDProject* CreateCDProject() = 0;                               // slot 46
    // Copies the source from its start until its end. False when the source fails, and with
    // -27 when a read gives nothing short of the end; the bytes before stay written.
    virtual bool WriteStreamToFile(IReadStream* source, IString* path, std::uint64_t position,
                                   IStatusDevice* sd) = 0;                   // slot 47
    virtual IString* GetTempFileNameUnchecked() = 0;                         // slot 48
    virtual void ReplaceTempFileName(IString* name) = 0;                     // slot 49
    virtual IBlockReadStream* CreateConverterBlockReadStream(IBlockReadStream* source, std::int32_t headerBytes,
                                                             std::int32_t trailerBytes, std::uint32_t chunkBlocks,
                                                             const void* headerFill, const void* trailerFill,
                                                             IStatusDevice* sd) = 0;  // slot 50
    // Does nothing.
    virtual std::int32_t Reserved51(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) = 0;  // slot 51
    virtual bool Reserved52(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t) = 0;                              // slot 52
    virtual IThreadedReadStream* CreateThreadBufferedReadStream(IReadStream* source, std::uint32_t bytes,
                                                                IStatusDevice* sd) = 0;  // slot 53
    // The streams' blocks one after the other, at the first stream's block size: null, with
    // the last error -112, when another stream's block size differs.
    virtual IBlockReadStream* CreateConcatBlockReadStream(IBlockReadStream** streams, std::uint32_t count,
                                                          IStatusDevice* sd) = 0;  // slot 54
    virtual void NotifyShellOfCdromDrives() = 0;                             // slot 55
    virtual IBlockReadStream* CreateIgnoreErrorBlockStream(IBlockReadStream* primary,
                                                           IBlockReadStream* replacement, IStatusDevice* sd) = 0;  // slot 56
    virtual IBlockReadStream* CreateBufferBlockReadStream(const std::uint8_t* data, std::uint64_t blocksInMemory,
                                                          std::uint64_t blockCount, std::uint64_t blockSize,
                                                          IStatusDevice* sd) = 0;  // slot 57
    // Copies as slot 47 does, at offset into the target that the url's write scheme makes.
    virtual bool WriteStreamToUrl(IReadStream* source, IString* url, std::uint64_t offset, std::int32_t progressKind,
                                  IStatusDevice* sd) = 0;                    // slot 58
    // As slot 30 with ownership 0. With ownership not 0 the stream takes the block and frees
    // it at its last release with the C runtime heap of orbx.dll (free), not the host's: only
    // the library's own code hands a block over this way. A host passes ownership 0 and keeps
    // its block alive until the stream's last release. When the answer is null the block
    // stays with the caller.
    virtual IReadStream* CreateBufferReadStream2(const void* data, std::uint32_t size, std::uint32_t ownership,
                                                 IStatusDevice* sd) = 0;     // slot 59
    // A local or UNC path as a percent-encoded "file:" URL.
    virtual IString* PathToFileUrl(IString* path) = 0;                       // slot 60
    virtual IString* FileUriToPathString(IString* url) = 0;                  // slot 61
    virtual void ReleaseDevices(IStatusDeviceManager* statusDevices) = 0;    // slot 62
    virtual IString* GetTempFolder() = 0;                                    // slot 63
    virtual void SetTempFolder(IString* folder) = 0;                         // slot 64
    virtual IString* GetTempPath() = 0;                                      // slot 65
    virtual IBlockReadStream* CreateProjectedBlockStream(IBlockReadStream* source, std::uint64_t firstBlock,
                                                         std::uint64_t blockCount, std::uint64_t byteLimit,
                                                         IStatusDevice* sd) = 0;  // slot 66
    virtual IBlockReadStream* CreateNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount,
                                                    IStatusDevice* sd) = 0;  // slot 67
    virtual IBlockReadStream* CreateBlockingBlockStream(IBlockReadStream* source, std::uint64_t sourceBlocksPerBlock,
                                                        IStatusDevice* sd) = 0;  // slot 68
    virtual IString* UnescapeUrl(IString* text) = 0;                         // slot 69
    virtual IString* EscapeUrl(IString* text) = 0;                           // slot 70
    virtual IVerifier* CreateReadStreamVerifier(IReadStream* stream) = 0;    // slot 71
    virtual IThreadedWeakReadStream* CreateThreadedWeakReadStream(IWeakReadStream* source, std::uint32_t bytes,
                                                                  IStatusDevice* sd) = 0;  // slot 72
    virtual IWeakReadStream* CreateReadStream2WeakReadStream(IReadStream* source) = 0;  // slot 73
    virtual IWeakReadStream* CreateConcatenatedWeakReadStreams(IWeakReadStream** streams, const double* weights,
                                                               std::uint32_t count, std::uint32_t extra) = 0;  // slot 74
    virtual std::uint8_t SetExtendedDriveSearch(std::uint8_t on) = 0;        // slot 75
    virtual std::uint8_t GetExtendedDriveSearch() = 0;                       // slot 76
    virtual bool IsUserAdmin() = 0;                                          // slot 77
    // Not reference-counted; returns its argument.
    virtual IManagerCallbacks* SetHostCallbacks(IManagerCallbacks* callbacks) = 0;  // slot 78
    virtual std::int32_t SetIntOption(std::int32_t value) = 0;               // slot 79
    virtual std::int32_t GetIntOption() = 0;                                 // slot 80
    // No reference is added.
    virtual tavu::IMemoryManager* GetMemoryManager() = 0;                    // slot 81
    // Null installs a new memory manager.
    virtual void SetMemoryManager(tavu::IMemoryManager* memoryManager) = 0;  // slot 82
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 83
    virtual std::int32_t EnumRegistrySubkeys(HKEY__* root, const char* subkey, std::vector<char*>* names) = 0;  // slot 84

protected:
    ~IManager() = default;
};

} // namespace orbx

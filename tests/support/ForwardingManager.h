/*
 * Puts an observable layer in front of a real manager. Apart from the reference count, the
 * identity numbers and the empty DeletingDestructor, each method passes its arguments on in the
 * same order and returns the other manager's result untouched. No results are cached and no
 * arguments checked, so settings made through this object change the other manager itself and
 * outlast the wrapper. The test creates the wrapper around a living manager, hands it to the code
 * under test, and can compare references() before and after.
 */
#pragma once
// A manager that hands every call on to another, for a test that has to see which manager a
// part of the library uses: a subclass overrides the calls it counts. It keeps its own
// reference count and answers 0 and the manager's number itself, so that what is asked of it
// never slips through to the other manager unseen; every other number is the other's answer.
// It lives on the test's stack: its count only says how many references are out.
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Win32MacroGuard.h"

#include <cstdint>
#include <vector>

namespace orbxtest {

// A subclass that overrides a call to count it can still answer by calling the base version or
// inner_. Only calls that arrive through this object are seen: when the other manager calls one of
// its own methods, that call stays inside it and never comes back here. The override keyword on
// each method makes the compiler reject a signature that no longer matches orbx::IManager.
class ForwardingManager : public orbx::IManager {
public:
    // Stores the pointer without taking a reference, so the caller must keep the other manager
    // alive for as long as this object is used. It must not be null, since the forwarding calls go
    // through it unchecked.
    explicit ForwardingManager(orbx::IManager* inner) : inner_(inner) {}
    // A copy would carry over a count of references that were handed out for a different object,
    // and the holders of those would still point to the first one.
    ForwardingManager(const ForwardingManager&) = delete;
    ForwardingManager& operator=(const ForwardingManager&) = delete;

    std::int32_t AddRef() override { return ++count_; }
    // Reaching zero deletes nothing, because the object is not on the heap. One Release too many
    // shows as a count below 1 that the test can read, and the object itself stays usable until it
    // leaves its scope.
    std::int32_t Release() override { return --count_; }
    // The reference is counted where the answer comes from. Asking for 0 moves this object's count
    // from 1 to 2, while an accepted number that goes to the other manager leaves references() at
    // 1. The out pointer must not be null for the numbers answered here.
    bool QueryInterface(std::int32_t number, void** out) override
    {
        if (number == 0 || number == orbx::iid::Manager) {
            *out = this;
            AddRef();
            return true;
        }
        // What comes back here is not the wrapper, so calls made on that interface go past it, and
        // a subclass does not see them.
        return inner_->QueryInterface(number, out);
    }
    // Neither pointer is kept here. The feedback object is set on the other manager, so
    // GetFeedback finds it whether it is asked here or there.
    bool SetFeedback(orbx::IFeedback* feedback, const std::uint8_t* filters) override
    {
        return inner_->SetFeedback(feedback, filters);
    }
    orbx::IFeedback* GetFeedback() override { return inner_->GetFeedback(); }
    // FormatMessage, GetTempFileName and GetTempPath are also macros of the Windows headers. Where
    // such a macro is active for this class but not for the interface it implements, the method
    // gets another name and override no longer compiles.
    orbx::IString* FormatMessage(std::int32_t messageId, orbx::IProperties* parameters) override
    {
        return inner_->FormatMessage(messageId, parameters);
    }
    orbx::IString* FormatText(orbx::IString* text, orbx::IProperties* parameters) override
    {
        return inner_->FormatText(text, parameters);
    }
    // A returned string is passed along without an extra AddRef or Release, so what the caller
    // owes for it is just what it would owe the other manager. The same holds for the streams and
    // other objects returned by the methods below.
    orbx::IString* GetMessageText(std::int32_t messageId) override { return inner_->GetMessageText(messageId); }
    bool IsErrorCode(std::int32_t messageId) override { return inner_->IsErrorCode(messageId); }
    bool IsStatusCode(std::int32_t messageId) override { return inner_->IsStatusCode(messageId); }
    bool IsWarningCode(std::int32_t messageId) override { return inner_->IsWarningCode(messageId); }
    std::int32_t GetMessageClass(std::int32_t messageId) override { return inner_->GetMessageClass(messageId); }
    // Acts on the real device list, so everyone who uses the other manager is affected, not only
    // the code under test.
    void ReleaseAllDevices() override { inner_->ReleaseAllDevices(); }
    // The two result pointers go on as they are, null or not, and nothing is written to them here.
    std::int32_t EnumerateDevices(std::uint32_t* elapsedMs, orbx::IStatusDeviceManager* statusDevices, std::int32_t* databaseCount) override
    {
        return inner_->EnumerateDevices(elapsedMs, statusDevices, databaseCount);
    }
    // The counts and the indexed getters belong together and no index is checked here. A subclass
    // that changes one has to change the other: if it answers 2 writers while the other manager
    // has 1, a caller's loop goes on to ask that manager for index 1.
    std::int32_t GetWriterCount() override { return inner_->GetWriterCount(); }
    orbx::ICDWriter* GetWriter(std::int32_t index) override { return inner_->GetWriter(index); }
    std::int32_t GetReaderCount() override { return inner_->GetReaderCount(); }
    orbx::ICDReader_Internal* GetReader(std::int32_t index) override { return inner_->GetReader(index); }
    std::int32_t GetDriveCount() override { return inner_->GetDriveCount(); }
    orbx::ICDReader_Internal* GetDrive(std::int32_t index) override { return inner_->GetDrive(index); }
    bool DisableAutorun() override { return inner_->DisableAutorun(); }
    bool RestoreAutorun() override { return inner_->RestoreAutorun(); }
    // Stays in force after the wrapper is gone, so a test that needs the old name has to put it
    // back itself.
    void SetTempFileName(orbx::IString* name) override { inner_->SetTempFileName(name); }
    orbx::IString* GetTempFileName() override { return inner_->GetTempFileName(); }
    bool DeleteTempFile() override { return inner_->DeleteTempFile(); }
    orbx::IString* CreateSystemInfoReport(std::uint32_t sections) override
    {
        return inner_->CreateSystemInfoReport(sections);
    }
    orbx::IString* CreateString(const char* text, std::int32_t length) override { return inner_->CreateString(text, length); }
    orbx::IString* CreateStringWUTF8(const wchar_t* text, std::int32_t length) override
    {
        return inner_->CreateStringWUTF8(text, length);
    }
    // Start and length are both 64-bit numbers, so the compiler would not notice if they were
    // swapped; the order in which they are passed on is what keeps the call right.
    orbx::IReadStream* CreateFileReadStream(orbx::IInterface* file, std::uint64_t start, std::uint64_t length, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateFileReadStream(file, start, length, sd);
    }
    orbx::IReadStream* CreateSectionedReadStream(orbx::IReadStream* source, std::uint64_t offset, std::uint64_t length, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateSectionedReadStream(source, offset, length, sd);
    }
    orbx::IReadStream* CreateBufferReadStream(const void* data, std::uint32_t size, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBufferReadStream(data, size, sd);
    }
    orbx::IReadStream* CreateNullStream(std::uint64_t size, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateNullStream(size, sd);
    }
    orbx::IReadStream* CreateBackupOnErrorStream(orbx::IReadStream* primary, orbx::IReadStream* backup, std::uint32_t flags, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBackupOnErrorStream(primary, backup, flags, sd);
    }
    orbx::IReadStream* CopyToTempFileStream(orbx::IReadStream* source, orbx::IStatusDevice* sd) override
    {
        return inner_->CopyToTempFileStream(source, sd);
    }
    orbx::IReadStream* CreateBlock2NormalReadStream(orbx::IBlockReadStream* source, std::uint32_t bufferBlocks, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBlock2NormalReadStream(source, bufferBlocks, sd);
    }
    // The array is passed by address and not copied, so it has to stay valid during the call just
    // as it would without the wrapper.
    orbx::IReadStream* CreateConcatReadStream(orbx::IReadStream** streams, std::uint32_t count, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateConcatReadStream(streams, count, sd);
    }
    orbx::IBlockReadStream* CreateNormal2BlockStream(orbx::IReadStream* source, std::uint32_t blockSize, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateNormal2BlockStream(source, blockSize, sd);
    }
    orbx::IBlockReadStream* CreateFileBlockStream(orbx::IInterface* file, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateFileBlockStream(file, sd);
    }
    void GetProcessorInfo(orbx::ProcessorInfoRecord* info) override { inner_->GetProcessorInfo(info); }
    orbx::IReadStreamLocator* CreateReadStreamLocator(orbx::IString* name, orbx::IReadStreamLocator* parent, std::uint32_t flags, orbx::IInterface* owner, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateReadStreamLocator(name, parent, flags, owner, sd);
    }
    orbx::IReadStream* CreateReadStreamFromLocator(orbx::IReadStreamLocator* locator, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateReadStreamFromLocator(locator, sd);
    }
    orbx::IString* CreateStringUTF8(const char* text, std::int32_t length) override
    {
        return inner_->CreateStringUTF8(text, length);
    }
    orbx::IString* CreateStringW(const wchar_t* text, std::int32_t length) override
    {
        return inner_->CreateStringW(text, length);
    }
    orbx::IReadStream* CreateReadStreamLocatorAutoStream(orbx::IReadStreamLocator* locator, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateReadStreamLocatorAutoStream(locator, sd);
    }
    // The two functions and their context travel together, unread; the wrapper calls neither of
    // them and takes no ownership of the context.
    orbx::IReadStream* CreateOnDemandStream(orbx::OnDemandCreate create, orbx::OnDemandDestroy destroy, void* context, std::uint64_t size, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateOnDemandStream(create, destroy, context, size, sd);
    }
    orbx::IReadStreamLocatorMap* CreateReadStreamLocatorMap() override { return inner_->CreateReadStreamLocatorMap(); }
    orbx::ICDProject* CreateCDProject() override { return inner_->CreateCDProject(); }
    bool WriteStreamToFile(orbx::IReadStream* source, orbx::IString* path, std::uint64_t position, orbx::IStatusDevice* sd) override
    {
        return inner_->WriteStreamToFile(source, path, position, sd);
    }
    orbx::IString* GetTempFileNameUnchecked() override { return inner_->GetTempFileNameUnchecked(); }
    void ReplaceTempFileName(orbx::IString* name) override { inner_->ReplaceTempFileName(name); }
    // The header count comes before the trailer count, and the header fill before the trailer
    // fill. Each pair shares one type, so an exchange would compile and quietly give wrong blocks.
    orbx::IBlockReadStream* CreateConverterBlockReadStream(orbx::IBlockReadStream* source, std::int32_t headerBytes, std::int32_t trailerBytes, std::uint32_t chunkBlocks, const void* headerFill, const void* trailerFill, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateConverterBlockReadStream(source, headerBytes, trailerBytes, chunkBlocks, headerFill, trailerFill, sd);
    }
    // These words have no meaning here and are handed on in order. Answering a fixed value instead
    // would hide the other manager's result from the caller.
    std::int32_t Reserved51(std::uint32_t a0, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3) override
    {
        return inner_->Reserved51(a0, a1, a2, a3);
    }
    bool Reserved52(std::uint32_t a0, std::uint32_t a1, std::uint32_t a2, std::uint32_t a3, std::uint32_t a4, std::uint32_t a5) override
    {
        return inner_->Reserved52(a0, a1, a2, a3, a4, a5);
    }
    orbx::IThreadedReadStream* CreateThreadBufferedReadStream(orbx::IReadStream* source, std::uint32_t bytes, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateThreadBufferedReadStream(source, bytes, sd);
    }
    orbx::IBlockReadStream* CreateConcatBlockReadStream(orbx::IBlockReadStream** streams, std::uint32_t count, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateConcatBlockReadStream(streams, count, sd);
    }
    void NotifyShellOfCdromDrives() override { inner_->NotifyShellOfCdromDrives(); }
    orbx::IBlockReadStream* CreateIgnoreErrorBlockStream(orbx::IBlockReadStream* primary, orbx::IBlockReadStream* replacement, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateIgnoreErrorBlockStream(primary, replacement, sd);
    }
    orbx::IBlockReadStream* CreateBufferBlockReadStream(const std::uint8_t* data, std::uint64_t blocksInMemory, std::uint64_t blockCount, std::uint64_t blockSize, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBufferBlockReadStream(data, blocksInMemory, blockCount, blockSize, sd);
    }
    bool WriteStreamToUrl(orbx::IReadStream* source, orbx::IString* url, std::uint64_t offset, std::int32_t progressKind, orbx::IStatusDevice* sd) override
    {
        return inner_->WriteStreamToUrl(source, url, offset, progressKind, sd);
    }
    // The ownership value goes on unread and the wrapper never frees the data, so the buffer is
    // treated as in a direct call.
    orbx::IReadStream* CreateBufferReadStream2(const void* data, std::uint32_t size, std::uint32_t ownership, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBufferReadStream2(data, size, ownership, sd);
    }
    orbx::IString* PathToFileUrl(orbx::IString* path) override { return inner_->PathToFileUrl(path); }
    orbx::IString* FileUriToPathString(orbx::IString* url) override { return inner_->FileUriToPathString(url); }
    void ReleaseDevices(orbx::IStatusDeviceManager* statusDevices) override { inner_->ReleaseDevices(statusDevices); }
    orbx::IString* GetTempFolder() override { return inner_->GetTempFolder(); }
    void SetTempFolder(orbx::IString* folder) override { inner_->SetTempFolder(folder); }
    orbx::IString* GetTempPath() override { return inner_->GetTempPath(); }
    orbx::IBlockReadStream* CreateProjectedBlockStream(orbx::IBlockReadStream* source, std::uint64_t firstBlock, std::uint64_t blockCount, std::uint64_t byteLimit, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateProjectedBlockStream(source, firstBlock, blockCount, byteLimit, sd);
    }
    orbx::IBlockReadStream* CreateNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateNullBlockStream(blockSize, blockCount, sd);
    }
    orbx::IBlockReadStream* CreateBlockingBlockStream(orbx::IBlockReadStream* source, std::uint64_t sourceBlocksPerBlock, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateBlockingBlockStream(source, sourceBlocksPerBlock, sd);
    }
    orbx::IString* UnescapeUrl(orbx::IString* text) override { return inner_->UnescapeUrl(text); }
    orbx::IString* EscapeUrl(orbx::IString* text) override { return inner_->EscapeUrl(text); }
    orbx::IVerifier* CreateReadStreamVerifier(orbx::IReadStream* stream) override
    {
        return inner_->CreateReadStreamVerifier(stream);
    }
    orbx::IThreadedWeakReadStream* CreateThreadedWeakReadStream(orbx::IWeakReadStream* source, std::uint32_t bytes, orbx::IStatusDevice* sd) override
    {
        return inner_->CreateThreadedWeakReadStream(source, bytes, sd);
    }
    orbx::IWeakReadStream* CreateReadStream2WeakReadStream(orbx::IReadStream* source) override
    {
        return inner_->CreateReadStream2WeakReadStream(source);
    }
    // One count goes along with both arrays, and neither is read here.
    orbx::IWeakReadStream* CreateConcatenatedWeakReadStreams(orbx::IWeakReadStream** streams, const double* weights, std::uint32_t count, std::uint32_t extra) override
    {
        return inner_->CreateConcatenatedWeakReadStreams(streams, weights, count, extra);
    }
    std::uint8_t SetExtendedDriveSearch(std::uint8_t on) override { return inner_->SetExtendedDriveSearch(on); }
    std::uint8_t GetExtendedDriveSearch() override { return inner_->GetExtendedDriveSearch(); }
    bool IsUserAdmin() override { return inner_->IsUserAdmin(); }
    // The returned pointer is the other manager's answer, not something remembered here, so
    // callbacks set directly on that manager are not missed.
    orbx::IManagerCallbacks* SetHostCallbacks(orbx::IManagerCallbacks* callbacks) override
    {
        return inner_->SetHostCallbacks(callbacks);
    }
    std::int32_t SetIntOption(std::int32_t value) override { return inner_->SetIntOption(value); }
    std::int32_t GetIntOption() override { return inner_->GetIntOption(); }
    tavu::IMemoryManager* GetMemoryManager() override { return inner_->GetMemoryManager(); }
    // Replaces the memory manager of the other manager, not one of the wrapper's own, so the
    // change reaches every user of that manager.
    void SetMemoryManager(tavu::IMemoryManager* memoryManager) override { inner_->SetMemoryManager(memoryManager); }
    // The vector is filled, if at all, by the other manager. Whatever the caller must do with the
    // char pointers in it is unchanged by the wrapper.
    std::int32_t EnumRegistrySubkeys(HKEY__* root, const char* subkey, std::vector<char*>* names) override
    {
        return inner_->EnumRegistrySubkeys(root, subkey, names);
    }
    // Empty for any flags, since deleting an object on the stack would be undefined behaviour. It
    // is not forwarded either: that would ask the other manager to destroy itself while its owner
    // still uses it.
    void DeletingDestructor(std::uint32_t) override {}

    // Gives 1 when every reference handed out has come back. A 2 at the end of a test means that
    // one holder has not released its own, and that holder would be left with a dangling pointer
    // once the object leaves its scope.
    std::int32_t references() const { return count_; }

protected:
    // Protected, so that an overriding method can reach the real manager after it has counted the
    // call. It is not owned, and nothing here releases it.
    orbx::IManager* inner_;

private:
    // The starting 1 stands for the test that made the object. It is a plain integer, so AddRef
    // and Release must not run on two threads at once.
    std::int32_t count_ = 1;
};

} // namespace orbxtest

// The manager's stream slots: the stream, block-stream and locator factories, the dispatch
// of URLs and locators to local files and the registered creators, and the copies of a
// stream into files. Each factory makes one object and hands out its creation reference;
// it gives null (with the last error) only when the object cannot be made. The built-in
// handlers that the constructor registers are made here too.
#include "core/CManager_Impl.h"

#include "core/CEnumInterfaceColl.h"
#include "core/DiscCacheList.h"
#include "core/ErrorBoundary.h"
#include "core/FilePathFunctions.h"
#include "orbx/IString.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/Ref.h"
#include "core/UrlFunctions.h"
#include "core/Win32.h"
#include "stream/CBackupOnErrorStream.h"
#include "stream/CBinEmbObjScheme.h"
#include "stream/CBlock2NormalReadStream.h"
#include "stream/CBlockingBlockStream.h"
#include "stream/CBufferBlockReadStream.h"
#include "stream/CBufferReadStream.h"
#include "stream/CConcatBlockReadStream_Impl.h"
#include "stream/CConcatReadStream.h"
#include "stream/CConcatenatedWeakReadStreams.h"
#include "stream/CConverterBlockReadStream.h"
#include "stream/CFileBlockStream.h"
#include "stream/CFileWriteStream.h"
#include "stream/CIgnoreErrorBlockStream.h"
#include "stream/CMMCDiscScheme.h"
#include "stream/CNormal2BlockStream.h"
#include "stream/CNullBlockStream.h"
#include "stream/CNullStream.h"
#include "stream/COnDemandStream.h"
#include "stream/CProjectedBlockStream.h"
#include "stream/CReadStream2WeakReadStream.h"
#include "stream/CReadStreamLocatorAutoStream_Impl.h"
#include "stream/CReadStreamLocatorMap_Impl.h"
#include "stream/CReadStreamLocator_Impl.h"
#include "stream/CReadStreamVerifier.h"
#include "stream/CSectionedReadStream.h"
#include "stream/CThreadBufferedReadStream.h"
#include "stream/CThreadedWeakReadStream.h"
#include "stream/CWin32FilesystemEnumerator.h"
#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"
#include "orbx/IFilesystemCursor.h"
#include "orbx/IWriteStream.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kFileReportContext1 = 20;
constexpr std::int32_t kFileReportContext2 = 1;
constexpr std::int32_t kUserAborted = -56;

// A file byte stream reads at least this many blocks, and this many bytes, per request.
constexpr std::uint64_t kMinFileBufferBlocks = 10;
constexpr std::uint64_t kFileBufferBytes = 65536;
// Copies move this much per step and poll for an abort after each.
constexpr std::uint32_t kCopyChunk = 65535;
constexpr std::int32_t kCopyProgressKind = 3;
constexpr std::uint64_t kSkipChunk = 0x0FFFFFFF;
// A write position of all ones appends.
constexpr std::uint64_t kAppend = ~0ull;

// done of total in whole percent; an empty source counts as complete.
std::int32_t percentOf(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 100;
    return static_cast<std::int32_t>(double(done) / double(total) * 100.0);
}

// A read of nothing that leaves the source neither at its end nor failed: the library's
// streams wait for their data inside Read, so nothing more will come, and a copy that
// stopped there quietly would pass a short target for a whole one.
bool stalled(IReadStream* source, std::uint32_t got)
{
    return got == 0 && !source->IsEOF() && !source->HasFailed();
}

// Makes one object under the error boundary: null, with the last error, when it cannot be
// made.
template <class R, class T, class... A> R* make(A&&... args)
{
    return guarded<R*>(nullptr, [&]() -> R* { return new T(std::forward<A>(args)...); });
}

} // namespace

// Block adapters, read-ahead and weak streams.

IBlockReadStream* CManager_Impl::CreateConverterBlockReadStream(IBlockReadStream* source, std::int32_t headerBytes,
                                                                std::int32_t trailerBytes, std::uint32_t chunkBlocks,
                                                                const void* headerFill, const void* trailerFill,
                                                                IStatusDevice* sd)
{
    return make<IBlockReadStream, CConverterBlockReadStream>(sd, source, headerBytes, trailerBytes, chunkBlocks,
                                                             headerFill, trailerFill);
}

IThreadedReadStream* CManager_Impl::CreateThreadBufferedReadStream(IReadStream* source, std::uint32_t bytes,
                                                                   IStatusDevice* sd)
{
    return make<IThreadedReadStream, CThreadBufferedReadStream>(sd, source, bytes);
}

IBlockReadStream* CManager_Impl::CreateConcatBlockReadStream(IBlockReadStream** streams, std::uint32_t count,
                                                             IStatusDevice* sd)
{
    if (!CConcatBlockReadStream_Impl::PartsShareBlockSize(streams, count)) {
        reportMessage(holdStatusDevice(sd).get(), 21, 1, StreamMessage::UnexpectedBlockSize, {});
        return nullptr;
    }
    return make<IBlockReadStream, CConcatBlockReadStream_Impl>(sd, streams, count);
}

IBlockReadStream* CManager_Impl::CreateIgnoreErrorBlockStream(IBlockReadStream* primary, IBlockReadStream* replacement,
                                                              IStatusDevice* sd)
{
    return make<IBlockReadStream, CIgnoreErrorBlockStream>(sd, primary, replacement);
}

IBlockReadStream* CManager_Impl::CreateBufferBlockReadStream(const std::uint8_t* data, std::uint64_t blocksInMemory,
                                                             std::uint64_t blockCount, std::uint64_t blockSize,
                                                             IStatusDevice* sd)
{
    return make<IBlockReadStream, CBufferBlockReadStream>(sd, data, blocksInMemory, blockCount, blockSize);
}

IBlockReadStream* CManager_Impl::CreateProjectedBlockStream(IBlockReadStream* source, std::uint64_t firstBlock,
                                                            std::uint64_t blockCount, std::uint64_t byteLimit,
                                                            IStatusDevice* sd)
{
    return make<IBlockReadStream, CProjectedBlockStream>(source, firstBlock, blockCount, byteLimit, sd);
}

IBlockReadStream* CManager_Impl::CreateNullBlockStream(std::uint64_t blockSize, std::uint64_t blockCount,
                                                       IStatusDevice* sd)
{
    return make<IBlockReadStream, CNullBlockStream>(blockSize, blockCount, sd);
}

IBlockReadStream* CManager_Impl::CreateBlockingBlockStream(IBlockReadStream* source, std::uint64_t sourceBlocksPerBlock,
                                                           IStatusDevice* sd)
{
    return make<IBlockReadStream, CBlockingBlockStream>(source, sourceBlocksPerBlock, sd);
}

IVerifier* CManager_Impl::CreateReadStreamVerifier(IReadStream* stream)
{
    return make<IVerifier, CReadStreamVerifier>(stream);
}

IThreadedWeakReadStream* CManager_Impl::CreateThreadedWeakReadStream(IWeakReadStream* source, std::uint32_t bytes,
                                                                     IStatusDevice* sd)
{
    return make<IThreadedWeakReadStream, CThreadedWeakReadStream>(sd, source, bytes);
}

IWeakReadStream* CManager_Impl::CreateReadStream2WeakReadStream(IReadStream* source)
{
    return make<IWeakReadStream, CReadStream2WeakReadStream>(source, kAllWeakCapabilities);
}

IWeakReadStream* CManager_Impl::CreateConcatenatedWeakReadStreams(IWeakReadStream** streams, const double* weights,
                                                                  std::uint32_t count, std::uint32_t)
{
    return make<IWeakReadStream, CConcatenatedWeakReadStreams>(streams, weights, count);
}

// Byte streams and locators.

IReadStream* CManager_Impl::CreateFileReadStream(IInterface* file, std::uint64_t start, std::uint64_t length,
                                                 IStatusDevice* sd)
{
    return fileReadStream(file, nullptr, start, length, sd);
}

IReadStream* CManager_Impl::fileReadStream(IInterface* file, IString* path, std::uint64_t start, std::uint64_t length,
                                           IStatusDevice* sd)
{
    return guarded<IReadStream*>(nullptr, [&]() -> IReadStream* {
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(path ? new CFileBlockStream(sd, file, path)
                                                                         : new CFileBlockStream(sd, file));
        auto bufferBlocks = static_cast<std::uint32_t>(
            std::max<std::uint64_t>(kMinFileBufferBlocks, kFileBufferBytes / blocks->GetBlockSize()));
        return new CBlock2NormalReadStream(sd, blocks.get(), bufferBlocks, start, length);
    });
}

IReadStream* CManager_Impl::CreateSectionedReadStream(IReadStream* source, std::uint64_t offset, std::uint64_t length,
                                                      IStatusDevice* sd)
{
    return make<IReadStream, CSectionedReadStream>(sd, source, offset, length);
}

IReadStream* CManager_Impl::CreateBufferReadStream(const void* data, std::uint32_t size, IStatusDevice* sd)
{
    return make<IReadStream, CBufferReadStream>(sd, data, size, nullptr);
}

IReadStream* CManager_Impl::CreateBufferReadStream2(const void* data, std::uint32_t size, std::uint32_t ownership,
                                                    IStatusDevice* sd)
{
    // An owned block comes from the C heap and goes back there.
    BufferRelease release = nullptr;
    if (ownership)
        release = [](const void* p) { std::free(const_cast<void*>(p)); };
    return make<IReadStream, CBufferReadStream>(sd, data, size, release);
}

IReadStream* CManager_Impl::CreateNullStream(std::uint64_t size, IStatusDevice* sd)
{
    return make<IReadStream, CNullStream>(sd, 1, size);
}

IReadStream* CManager_Impl::CreateBackupOnErrorStream(IReadStream* primary, IReadStream* backup, std::uint32_t flags,
                                                      IStatusDevice* sd)
{
    return make<IReadStream, CBackupOnErrorStream>(sd, primary, backup, flags);
}

IReadStream* CManager_Impl::CreateBlock2NormalReadStream(IBlockReadStream* source, std::uint32_t bufferBlocks,
                                                         IStatusDevice* sd)
{
    return make<IReadStream, CBlock2NormalReadStream>(sd, source, bufferBlocks, 0, 0);
}

IReadStream* CManager_Impl::CreateConcatReadStream(IReadStream** streams, std::uint32_t count, IStatusDevice* sd)
{
    return make<IReadStream, CConcatReadStream>(sd, streams, count);
}

IBlockReadStream* CManager_Impl::CreateNormal2BlockStream(IReadStream* source, std::uint32_t blockSize,
                                                          IStatusDevice* sd)
{
    return make<IBlockReadStream, CNormal2BlockStream>(sd, source, blockSize);
}

IBlockReadStream* CManager_Impl::CreateFileBlockStream(IInterface* file, IStatusDevice* sd)
{
    return make<IBlockReadStream, CFileBlockStream>(sd, file);
}

IReadStreamLocator* CManager_Impl::CreateReadStreamLocator(IString* name, IReadStreamLocator* parent,
                                                           std::uint32_t flags, IInterface* owner, IStatusDevice* sd)
{
    return guarded<IReadStreamLocator*>(nullptr, [&]() -> IReadStreamLocator* {
        if (flags & kLocatorAutoStream)
            return new CReadStreamLocatorAutoStream_Impl(sd, name, parent, owner, flags);
        return new CReadStreamLocator_Impl(name, parent, owner, flags);
    });
}

IReadStream* CManager_Impl::CreateReadStreamLocatorAutoStream(IReadStreamLocator* locator, IStatusDevice* sd)
{
    return make<IReadStream, CReadStreamLocatorAutoStream_Impl>(sd, locator);
}

IReadStream* CManager_Impl::CreateOnDemandStream(OnDemandCreate create, OnDemandDestroy destroy, void* context,
                                                 std::uint64_t size, IStatusDevice* sd)
{
    return make<IReadStream, COnDemandStream>(sd, create, destroy, context, size);
}

IReadStreamLocatorMap* CManager_Impl::CreateReadStreamLocatorMap()
{
    return make<IReadStreamLocatorMap, CReadStreamLocatorMap_Impl>(static_cast<IManager*>(this));
}

// Dispatching: local files first, then the registered creators in registration order.

IReadStream* CManager_Impl::CreateReadStream(IString* url, IStatusDevice* sd)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url));
    if (path)
        if (IReadStream* s = static_cast<IManager*>(this)->CreateFileReadStream(path.get(), 0, 0, sd))
            return s;
    for (IReadStreamCreator* c : readCreators_)
        if (IReadStream* s = c->CreateReadStream(url, sd))
            return s;
    return nullptr;
}

IReadStream* CManager_Impl::CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    if (!locator)
        return nullptr;
    // The path is made once, for this test and for the stream's size; a locator that is a
    // text as well is a path to the stream, which measures that path itself.
    Ref<IString> path = Ref<IString>::adopt(FileUriToPathOfLocator(locator));
    if (path) {
        IString* measured = queryAs<IString>(locator, iid::String) ? nullptr : path.get();
        if (IReadStream* s = fileReadStream(locator, measured, 0, 0, sd))
            return s;
    }
    for (IReadStreamCreator* c : readCreators_)
        if (IReadStream* s = c->CreateReadStreamFromLocator(locator, sd))
            return s;
    return nullptr;
}

IBlockReadStream* CManager_Impl::CreateBlockReadStream(IString* url, IStatusDevice* sd)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url));
    if (path)
        if (IBlockReadStream* s = static_cast<IManager*>(this)->CreateFileBlockStream(path.get(), sd))
            return s;
    for (IBlockReadStreamCreator* c : blockCreators_)
        if (IBlockReadStream* s = c->CreateBlockReadStream(url, sd))
            return s;
    return nullptr;
}

IBlockReadStream* CManager_Impl::CreateBlockReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd)
{
    for (IBlockReadStreamCreator* c : blockCreators_)
        if (IBlockReadStream* s = c->CreateBlockReadStreamFromLocator(locator, sd))
            return s;
    return nullptr;
}

IWriteStream* CManager_Impl::CreateWriteStream(IString* url, std::uint32_t mode, IStatusDevice* sd)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url));
    if (path)
        if (IWriteStream* s = make<IWriteStream, CFileWriteStream>(sd, path.get(), mode))
            return s;
    for (IWriteStreamCreator* c : writeCreators_)
        if (IWriteStream* s = c->CreateWriteStream(url, mode, sd))
            return s;
    return nullptr;
}

IWriteStream* CManager_Impl::CreateWriteStreamFromLocator(IReadStreamLocator* locator, std::uint32_t mode,
                                                          IStatusDevice* sd)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPathOfLocator(locator));
    if (path)
        if (IWriteStream* s = make<IWriteStream, CFileWriteStream>(sd, path.get(), mode))
            return s;
    for (IWriteStreamCreator* c : writeCreators_)
        if (IWriteStream* s = c->CreateWriteStreamFromLocator(locator, mode, sd))
            return s;
    return nullptr;
}

bool CManager_Impl::DeleteFromLocator(IReadStreamLocator* locator)
{
    if (!locator)
        return false;
    Ref<IString> url = Ref<IString>::adopt(locator->GetFullName());
    return static_cast<IMultiWriteStreamCreator*>(this)->DeleteUrl(url.get());
}

bool CManager_Impl::DeleteUrl(IString* url)
{
    Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url));
    if (path) {
        if (LongPathDeleteFile(path->GetW()))
            return true;
        DWORD error = GetLastError();
        reportMessage(ownStatusDevice(), kFileReportContext1, kFileReportContext2, MessageId::FileIoError,
                      {{"FILENAME", PropertyType::Interface,
                        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(path.get()))},
                       {"LASTERROR", PropertyType::Int, error}});
        return false;
    }
    for (IWriteStreamCreator* c : writeCreators_)
        if (c->DeleteUrl(url))
            return true;
    return false;
}

IFilesystemCursor* CManager_Impl::OpenCursor(IString* url)
{
    for (IFilesystemEnumerator* e : enumerators_)
        if (IFilesystemCursor* c = e->OpenCursor(url))
            return c;
    return nullptr;
}

IFilesystemObject* CManager_Impl::GetObject(IString* url)
{
    for (IFilesystemEnumerator* e : enumerators_)
        if (IFilesystemObject* o = e->GetObject(url))
            return o;
    return nullptr;
}

namespace {

template <class T> void addEntry(std::vector<T*>& list, T* entry)
{
    if (!entry || !guarded(false, [&] { list.push_back(entry); return true; }))
        return;
    entry->AddRef();
}

template <class T> void removeEntry(std::vector<T*>& list, T* entry)
{
    auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end())
        return;
    list.erase(it);
    entry->Release();
}

template <class T> IEnum* enumerate(std::vector<T*>& list)
{
    using It = typename std::vector<T*>::iterator;
    return make<IEnum, CEnumInterfaceColl<It>>(list.begin(), list.end(), list.begin(), nullptr);
}

} // namespace

void CManager_Impl::AddReadStreamCreator(IReadStreamCreator* creator) { addEntry(readCreators_, creator); }
void CManager_Impl::RemoveReadStreamCreator(IReadStreamCreator* creator) { removeEntry(readCreators_, creator); }
IEnum* CManager_Impl::EnumReadStreamCreators() { return enumerate(readCreators_); }
void CManager_Impl::AddWriteStreamCreator(IWriteStreamCreator* creator) { addEntry(writeCreators_, creator); }
void CManager_Impl::RemoveWriteStreamCreator(IWriteStreamCreator* creator) { removeEntry(writeCreators_, creator); }
IEnum* CManager_Impl::EnumWriteStreamCreators() { return enumerate(writeCreators_); }
void CManager_Impl::AddFilesystemEnumerator(IFilesystemEnumerator* e) { addEntry(enumerators_, e); }
void CManager_Impl::RemoveFilesystemEnumerator(IFilesystemEnumerator* e) { removeEntry(enumerators_, e); }
IEnum* CManager_Impl::EnumFilesystemEnumerators() { return enumerate(enumerators_); }
void CManager_Impl::AddBlockReadStreamCreator(IBlockReadStreamCreator* creator) { addEntry(blockCreators_, creator); }
void CManager_Impl::RemoveBlockReadStreamCreator(IBlockReadStreamCreator* creator) { removeEntry(blockCreators_, creator); }
IEnum* CManager_Impl::EnumBlockReadStreamCreators() { return enumerate(blockCreators_); }

// Copies into files.

IReadStream* CManager_Impl::CopyToTempFileStream(IReadStream* source, IStatusDevice* sd)
{
    if (!source)
        return nullptr;
    IManager* self = this;
    if (!tempFileName_)
        self->SetTempFolder(Ref<IString>::adopt(self->GetTempPath()).get());
    if (!tempFileName_)
        return nullptr;
    DWORD attributes = tempFolder_ ? LongPathGetFileAttributes(tempFolder_->GetW()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != FILE_ATTRIBUTE_DIRECTORY)
        self->SetTempFolder(Ref<IString>::adopt(self->GetTempPath()).get());
    Ref<IString> name(tempFileName_);
    // The copy is found by the file's growth rather than by the source's announced size,
    // which a source may not keep.
    auto sizeOfFile = [&] {
        WIN32_FILE_ATTRIBUTE_DATA info{};
        if (!LongPathGetFileAttributesEx(name.get(), GetFileExInfoStandard, &info))
            return std::uint64_t(0);
        return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    };
    std::uint64_t before = sizeOfFile();
    if (!self->WriteStreamToFile(source, name.get(), kAppend, sd))
        return nullptr;
    std::uint64_t after = sizeOfFile();
    if (after < before)
        return nullptr;
    if (after == before)
        return self->CreateNullStream(0, sd);
    return self->CreateFileReadStream(name.get(), before, after - before, sd);
}

bool CManager_Impl::WriteStreamToFile(IReadStream* source, IString* path, std::uint64_t position, IStatusDevice* sd)
{
    if (!source || !path)
        return false;
    Ref<IStatusDevice> device = sd ? Ref<IStatusDevice>(sd) : Ref<IStatusDevice>(ownStatusDevice());
    auto fileError = [&](DWORD error) {
        reportMessage(device.get(), kSelfReportContext1, kSelfReportContext2, MessageId::FileIoError,
                      {{"LASTERROR", PropertyType::Int, error}});
    };
    HANDLE file = LongPathCreateFile(path->GetW(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY,
                                     nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fileError(GetLastError());
        return false;
    }
    bool moved = position == kAppend ? FileSetPointer64(file, 0, FILE_END)
                                     : FileSetPointer64(file, static_cast<std::int64_t>(position), FILE_BEGIN);
    if (!moved) {
        fileError(GetLastError());
        CloseHandle(file);
        return false;
    }
    bool ok = guarded(false, [&] {
        if (!source->Rewind())
            return false;
        std::vector<unsigned char> buffer(kCopyChunk);
        std::uint64_t total = source->GetSize(), done = 0;
        device->SetProgress(kCopyProgressKind, 0);
        while (!source->IsEOF() && !source->HasFailed()) {
            std::uint32_t n = source->Read(buffer.data(), kCopyChunk);
            DWORD written = 0;
            if (!WriteFile(file, buffer.data(), n, &written, nullptr) || written != n) {
                fileError(GetLastError());
                return false;
            }
            done += n;
            device->SetProgress(kCopyProgressKind, percentOf(done, total));
            if (ownStatusDevice()->IsAborted(kCopyProgressKind)) {
                reportMessage(device.get(), 1, 1, kUserAborted, {});
                return false;
            }
            if (stalled(source, n)) {
                reportMessage(device.get(), kSelfReportContext1, kSelfReportContext2, StreamMessage::NotEnoughData, {});
                return false;
            }
        }
        return !source->HasFailed();
    });
    CloseHandle(file);
    return ok;
}

bool CManager_Impl::WriteStreamToUrl(IReadStream* source, IString* url, std::uint64_t offset,
                                     std::int32_t progressKind, IStatusDevice* sd)
{
    if (!source)
        return false;
    Ref<IStatusDevice> device = sd ? Ref<IStatusDevice>(sd) : Ref<IStatusDevice>(ownStatusDevice());
    return guarded(false, [&] {
        std::vector<unsigned char> buffer(kCopyChunk, 0);
        if (!source->Rewind())
            return false;
        Ref<IWriteStream> out = Ref<IWriteStream>::adopt(
            static_cast<IMultiWriteStreamCreator*>(this)->CreateWriteStream(url, 0, sd));
        if (!out)
            return false;
        std::uint64_t total = source->GetSize(), done = 0;
        // An end past 2^64 would wrap to a small size and cut the target.
        if (offset > ~0ull - total)
            return false;
        device->SetProgress(progressKind, 0);
        if (!out->SetSize(total + offset))
            return false;
        std::uint64_t size = out->GetSize();
        std::uint64_t remaining = offset;
        for (std::uint64_t written = 0; remaining > 0 && written < size;) {
            auto chunk = static_cast<std::uint32_t>(std::min({remaining, kSkipChunk, size - written}));
            if (!out->Skip(chunk))
                return false;
            written += chunk;
            remaining -= chunk;
        }
        // A target that does not reach the offset would take the source short of it.
        if (remaining > 0)
            return false;
        while (!source->IsEOF() && !source->HasFailed()) {
            std::uint32_t n = source->Read(buffer.data(), kCopyChunk);
            if (!out->WriteExact(buffer.data(), n))
                return false;
            done += n;
            device->SetProgress(progressKind, percentOf(done, total));
            if (ownStatusDevice()->IsAborted(progressKind)) {
                reportMessage(device.get(), 21, 1, kUserAborted, {});
                return false;
            }
            if (stalled(source, n)) {
                reportMessage(device.get(), 21, 1, StreamMessage::NotEnoughData, {});
                return false;
            }
        }
        // Closed once, after the last write: a target may learn only as it closes that
        // what it took could not be stored.
        const bool closed = out->Close();
        return closed && !source->HasFailed();
    });
}

void CManager_Impl::addBuiltInHandlers()
{
    // Local files, byte ranges of other sources, and whole discs, whose disc cache also
    // joins the library's list so that writers can clear it.
    if (auto* local = guarded<IFilesystemEnumerator*>(nullptr, [&] { return new CWin32FilesystemEnumerator(this); })) {
        AddFilesystemEnumerator(local);
        local->Release();
    }
    IManager* self = this;
    if (auto* embedded = guarded<CBinEmbObjScheme*>(nullptr, [&] { return new CBinEmbObjScheme(self); })) {
        AddReadStreamCreator(embedded);
        AddBlockReadStreamCreator(embedded);
        embedded->Release();
    }
    discScheme_ = guarded<CMMCDiscScheme*>(nullptr, [&] { return new CMMCDiscScheme(self); });
    if (discScheme_) {
        RegisterDiscCache(static_cast<IDiscCache*>(discScheme_));
        AddReadStreamCreator(discScheme_);
        AddBlockReadStreamCreator(discScheme_);
    }
}

void CManager_Impl::dropDiscScheme()
{
    // The scheme leaves the library's disc caches with its manager, as the list outlives both.
    if (CMMCDiscScheme* discs = std::exchange(discScheme_, nullptr)) {
        DiscCacheList::instance().remove(static_cast<IDiscCache*>(discs));
        discs->Detach();
        discs->Release();
    }
}

} // namespace orbx

#include "stream/CFileBlockStream.h"

#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "stream/FilePrefetch.h"
#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

// The largest request: whole blocks below 2 GiB.
constexpr std::uint64_t kMaxRequest = 0x7FFFFFFFull / CFileBlockStream::kBlockSize * CFileBlockStream::kBlockSize;
// A request that takes longer than this many seconds, rounded, is noticed.
constexpr std::int32_t kSlowReadSeconds = 3;

std::uint64_t blocksUp(std::uint64_t bytes)
{
    return bytes / CFileBlockStream::kBlockSize + (bytes % CFileBlockStream::kBlockSize ? 1 : 0);
}

} // namespace

CFileBlockStream::CFileBlockStream(IStatusDevice* sd, IInterface* file)
    : source_(file), statusDevice_(holdStatusDevice(sd))
{
    measure(fileName().get());
}

CFileBlockStream::CFileBlockStream(IStatusDevice* sd, IInterface* file, IString* path)
    : source_(file), statusDevice_(holdStatusDevice(sd))
{
    measure(path);
}

void CFileBlockStream::measure(IString* name)
{
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (name && LongPathGetFileAttributesEx(name, GetFileExInfoStandard, &info)) {
        size_ = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        return;
    }
    if (open()) {
        size_ = querySize();
        close();
    }
}

CFileBlockStream::~CFileBlockStream()
{
    dropPrefetch();
    close();
}

void* CFileBlockStream::face(std::int32_t interfaceNumber)
{
    if (interfaceNumber == iid::Main || interfaceNumber == iid::BlockReadStream ||
        interfaceNumber == kBlockSourceTakesAnyBuffer || interfaceNumber == kPrefetchable)
        return static_cast<IBlockReadStream*>(this);
    if (interfaceNumber == iid::ReadStreamLocator)
        return static_cast<IReadStreamLocator*>(this);
    return nullptr;
}

Ref<IString> CFileBlockStream::fileName()
{
    if (Ref<IString> s = queryAs<IString>(source_.get(), iid::String))
        return s;
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator);
    return Ref<IString>::adopt(FileUriToPathOfLocator(locator.get()));
}

void CFileBlockStream::fail(std::uint32_t windowsError)
{
    failed_ = true;
    Ref<IString> name = fileName();
    reportFileError(statusDevice_.get(), name.get(), windowsError);
}

bool CFileBlockStream::widePath(std::wstring& path)
{
    if (Ref<IString> s = queryAs<IString>(source_.get(), iid::String)) {
        if (!s->GetW())
            return false;
        path = s->GetW();
        return true;
    }
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator);
    Ref<IString> uri = locator ? Ref<IString>::adopt(locator->GetFullName()) : Ref<IString>();
    return uri && FileUriToWidePath(uri->GetA(), path);
}

// Every file of an image is opened here, on the read-ahead's thread that the save waits for:
// the path goes to the system as it is made, and its text object is made only for a report.
bool CFileBlockStream::open()
{
    close();
    std::wstring path;
    file_ = widePath(path) ? LongPathCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr)
                           : INVALID_HANDLE_VALUE;
    if (file_ != INVALID_HANDLE_VALUE) {
        filePointer_ = 0;
        return true;
    }
    DWORD error = GetLastError();
    failed_ = true;
    Ref<IString> name = fileName();
    reportFileError(statusDevice_.get(), name.get(), error);
    return false;
}

void CFileBlockStream::close()
{
    filePointer_ = kNoPointer;
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

std::uint64_t CFileBlockStream::querySize()
{
    std::int64_t size = 0;
    if (!FileGetSizeEx(file_, &size)) {
        DWORD error = GetLastError();
        if (error != NO_ERROR) {
            fail(error);
            return 0;
        }
    }
    return static_cast<std::uint64_t>(size);
}

bool CFileBlockStream::ensureOpen()
{
    if (file_ != INVALID_HANDLE_VALUE)
        return true;
    if (!open())
        return false;
    size_ = querySize();
    return !failed_;
}

CFileBlockStream::Offered CFileBlockStream::offerTo(FilePrefetch& prefetch, std::shared_ptr<PrefetchSlot>& slot)
{
    if (prefetch_ || failed_ || position_ != 0 || size_ == 0 || size_ > FilePrefetch::kLargestFile ||
        file_ != INVALID_HANDLE_VALUE)
        return Offered::Passed;
    if (!prefetch.hasRoom(size_))
        return Offered::Full;
    std::wstring path;
    if (!widePath(path))
        return Offered::Passed;
    slot = prefetch.offer(std::move(path), size_);
    if (!slot)
        return Offered::Full;
    prefetch_ = slot;
    prefetchTaken_ = false;
    return Offered::Taken;
}

const void* CFileBlockStream::prefetched(std::uint32_t& length)
{
    if (!prefetch_ || failed_ || file_ != INVALID_HANDLE_VALUE)
        return nullptr;
    const PrefetchSlot::Bytes* bytes = prefetch_->take();
    if (!bytes) {
        prefetch_.reset();
        return nullptr;
    }
    // Bytes of another length than the stream's are not the file it measured.
    if (bytes->length != size_) {
        dropPrefetch();
        return nullptr;
    }
    // The read took its time on the prefetch's thread; it is told when its bytes are used,
    // where the stream's own read would have told it.
    if (!prefetchTaken_)
        reportIfSlow(bytes->seconds, bytes->length);
    prefetchTaken_ = true;
    length = bytes->length;
    return bytes->data;
}

void CFileBlockStream::reportIfSlow(std::int32_t seconds, std::uint32_t length)
{
    if (seconds <= kSlowReadSeconds)
        return;
    Ref<IString> name = fileName();
    reportMessage(statusDevice_.get(), 20, 2, StreamMessage::SlowRead,
                  {{"FILENAME", PropertyType::Interface,
                    static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name.get()))},
                   {"SECONDS", PropertyType::Int, static_cast<std::uint32_t>(seconds)},
                   {"LENGTH", PropertyType::Int, length}});
}

void CFileBlockStream::dropPrefetch()
{
    if (prefetch_)
        prefetch_->finish();
    prefetch_.reset();
}

std::uint64_t CFileBlockStream::Read(void* buffer, std::uint64_t blocks)
{
    // Prefetched bytes are the whole file as it was measured.
    std::uint32_t prefetchedLength = 0;
    if (const void* whole = prefetched(prefetchedLength)) {
        const std::uint64_t left = prefetchedLength - std::min<std::uint64_t>(position_, prefetchedLength);
        const std::uint64_t length = std::min(std::min(blocks, blocksUp(size_)) * kBlockSize, left);
        std::memcpy(buffer, static_cast<const unsigned char*>(whole) + position_, static_cast<std::size_t>(length));
        position_ += length;
        if (atEnd())
            dropPrefetch();
        return length;
    }
    if (!ensureOpen() || failed_)
        return 0;
    blocks = std::min(blocks, blocksUp(size_));
    std::uint64_t wanted = blocks * kBlockSize;
    std::uint64_t total = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (wanted > 0 && !failed_ && !atEnd()) {
        const auto length = static_cast<DWORD>(std::min({wanted, size_ - position_, kMaxRequest}));
        // The handle is synchronous: the offset only places the read, which returns when done.
        // A read where the handle's pointer already stands goes without one: a read handed an
        // OVERLAPPED also posts a completion for the handle, under Wine one more server call
        // for every file.
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position_);
        at.OffsetHigh = static_cast<DWORD>(position_ >> 32);
        const ULONGLONG issued = GetTickCount64();
        DWORD got = 0;
        const BOOL read = ReadFile(file_, out + total, length, &got, position_ == filePointer_ ? nullptr : &at);
        // Either read leaves the pointer behind the bytes it read.
        filePointer_ = read ? position_ + got : kNoPointer;
        if (!read) {
            DWORD error = GetLastError();
            // Past the end of a file that shrank since it was measured.
            if (error != ERROR_HANDLE_EOF) {
                fail(error);
                return 0;
            }
            got = 0;
        }
        const auto seconds = static_cast<std::int32_t>((GetTickCount64() - issued + 500) / 1000);
        reportIfSlow(seconds, length);
        if (got != length) {
            failed_ = true;
            Ref<IString> name = fileName();
            reportMessage(statusDevice_.get(), 20, 1, StreamMessage::NotEnoughData,
                          {{"FILENAME", PropertyType::Interface,
                            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name.get()))}});
            return 0;
        }
        position_ += got;
        total += got;
        wanted -= std::min<std::uint64_t>(wanted, got);
    }
    if (atEnd())
        close();
    return total;
}

bool CFileBlockStream::Skip(std::uint64_t blocks)
{
    std::uint32_t prefetchedLength = 0;
    if (!prefetched(prefetchedLength) && (!ensureOpen() || failed_))
        return false;
    std::uint64_t count = blocksUp(size_);
    if (blocks <= count && (position_ + blocks * kBlockSize) / kBlockSize <= count) {
        position_ = std::min(position_ + blocks * kBlockSize, size_);
        if (atEnd())
            close();
        return true;
    }
    reportPastTheEnd(statusDevice_.get());
    return false;
}

bool CFileBlockStream::Rewind()
{
    close();
    failed_ = false;
    position_ = 0;
    return true;
}

// The position passes the size when the file shrank while the stream had it closed.
bool CFileBlockStream::IsEOF() { return failed_ || atEnd(); }
bool CFileBlockStream::HasFailed() { return failed_; }

bool CFileBlockStream::IsReadable()
{
    ensureOpen();
    close();
    return !failed_;
}

void* CFileBlockStream::QuerySource(std::int32_t) { return nullptr; }
std::uint64_t CFileBlockStream::GetBlockSize() { return kBlockSize; }
std::uint64_t CFileBlockStream::GetBlockCount() { return blocksUp(size_); }
std::uint64_t CFileBlockStream::GetSizeInBytes() { return size_; }
std::uint64_t CFileBlockStream::GetPosition() { return blocksUp(position_); }
std::uint64_t CFileBlockStream::GetPositionInBytes() { return position_; }
std::uint64_t CFileBlockStream::GetReadGranularity() { return kNoReadGranularity; }

IReadStreamLocator* CFileBlockStream::GetParent()
{
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator);
    if (locator && !queryAs<IString>(source_.get(), iid::String))
        return locator->GetParent();
    return nullptr;
}

IString* CFileBlockStream::GetName()
{
    if (!queryAs<IString>(source_.get(), iid::String))
        if (Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator))
            return locator->GetName();
    return GetFullName();
}

IString* CFileBlockStream::GetFullName()
{
    Ref<IString> path = queryAs<IString>(source_.get(), iid::String);
    if (!path) {
        Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(source_.get(), iid::ReadStreamLocator);
        return locator ? locator->GetFullName() : nullptr;
    }
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    return manager ? manager->PathToFileUrl(path.get()) : nullptr;
}

} // namespace orbx

#include "tavu/win32/CDiskIOStream.h"

#include "tavu/CCastError.h"
#include "tavu/CEndOfStreamError.h"
#include "tavu/CFileAccessDeniedError.h"
#include "tavu/CFileNotFoundError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CStreamClosedError.h"
#include "tavu/CStreamError.h"
#include "tavu/IMutex.h"
#include "tavu/IPathes.h"
#include "tavu/IURI.h"
#include "tavu/cast.h"
#include "tavu/mutex.h"
#include "tavu/stringConv.h"
#include "tavu/win32/sleep.h"
#include "tavu/win32/versionTests.h"
#include "tavu/win32/win32Error.h"

#include <algorithm>
#include <limits>

namespace tavu::win32 {

namespace {

DWORD shareFlags(ShareMode share)
{
    switch (share) {
    case ShareMode::None: return 0;
    case ShareMode::Read: return FILE_SHARE_READ;
    case ShareMode::ReadWrite:
        // Windows before 2000 refuses FILE_SHARE_DELETE.
        return FILE_SHARE_READ | FILE_SHARE_WRITE | (isOSVersionAtLeast(5, 0, NoVersion, NoVersion) ? FILE_SHARE_DELETE : 0);
    }
    throw CInvalidArgError(String(), String());
}

DWORD disposition(CreationMode creation)
{
    switch (creation) {
    case CreationMode::OpenExisting: return OPEN_EXISTING;
    case CreationMode::CreateOrTruncate: return CREATE_ALWAYS;
    case CreationMode::OpenOrCreate: return OPEN_ALWAYS;
    }
    throw CInvalidArgError(String(), String());
}

DWORD desiredAccess(DiskAccess access)
{
    return (includes(access, DiskAccess::read) ? GENERIC_READ : 0) | (includes(access, DiskAccess::write) ? GENERIC_WRITE : 0);
}

void refuseNegative(std::int64_t count)
{
    if (count < 0) throw CInvalidArgError(String("count"), String(), nullptr, &typeid(CDiskIOStream));
}

[[noreturn]] void throwLastError()
{
    throwWin32Error(GetLastError(), String(), nullptr);
}

} // namespace

CDiskIOStream::CDiskIOStream(const IURI& uri, ShareMode share, CreationMode creation, DiskAccess access,
                             bool deleteOnClose)
    : uri_(uri.clone())
{
    if ((uri.hasScheme() && !uri.isScheme(String("file"))) || !uri.hasPath() || uri.getPath().isEmpty())
        throw CFileNotFoundError(uri_.get());
    DWORD shareMode = shareFlags(share);
    DWORD creationDisposition = disposition(creation);
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (deleteOnClose ? FILE_FLAG_DELETE_ON_CLOSE : 0);
    String path = toWChar(getPathes()->toWindowsPath(*uri_, true));

    int budget = includes(access, DiskAccess::write) && share != ShareMode::ReadWrite ? SharingRetries : 0;
    DWORD error = ERROR_SUCCESS;
    for (;;) {
        HANDLE h = CreateFileW(wideText(path), desiredAccess(access), shareMode, nullptr, creationDisposition, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = FileHandle(h);
            break;
        }
        error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || budget <= 0) break;
        --budget;
        sleep(SharingRetryPauseMs);
    }
    if (!handle_.isValid()) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) throw CFileNotFoundError(uri_.get());
        if (error == ERROR_ACCESS_DENIED) throw CFileAccessDeniedError(uri_.get());
        throwWin32Error(error, String(), nullptr);
    }
    lock_ = createMutex();
}

CDiskIOStream::~CDiskIOStream()
{
    handle_.close();
}

void CDiskIOStream::refuseWhenClosed() const
{
    if (!handle_.isValid()) throw CStreamClosedError();
}

std::int64_t CDiskIOStream::getPosition()
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(handle_.get(), zero, &position, FILE_CURRENT)) throwLastError();
    return position.QuadPart;
}

std::int64_t CDiskIOStream::getSize()
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_.get(), &size)) throwLastError();
    return size.QuadPart;
}

bool CDiskIOStream::isClosed()
{
    return !handle_.isValid();
}

void CDiskIOStream::close()
{
    MutexLock hold(lock_.get());
    handle_.close();
}

P<IURI> CDiskIOStream::getURI()
{
    return uri_;
}

std::int32_t CDiskIOStream::read(void* buffer, std::int32_t count)
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    refuseNegative(count);
    DWORD done = 0;
    if (count > 0 && !ReadFile(handle_.get(), buffer, static_cast<DWORD>(count), &done, nullptr)) throwLastError();
    return static_cast<std::int32_t>(done);
}

void CDiskIOStream::readFully(void* buffer, std::int32_t count)
{
    refuseNegative(count);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::int32_t total = 0;
    while (total < count) {
        std::int32_t n = read(bytes + total, count - total);
        if (n == 0) throw CEndOfStreamError();
        total += n;
    }
}

std::int32_t CDiskIOStream::readSome(void* buffer, std::int32_t count)
{
    return read(buffer, count);
}

void CDiskIOStream::skipFully(std::int32_t count)
{
    refuseNegative(count);
    seekRelative(count);
}

std::int32_t CDiskIOStream::skip(std::int32_t count)
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    refuseNegative(count);
    std::int64_t size = getSize();
    std::int64_t position = getPosition();
    std::int64_t distance = count;
    if (position + distance > size) distance = size - position;
    // Far beyond the end the way back is longer than one call can report.
    distance = std::max<std::int64_t>(distance, std::numeric_limits<std::int32_t>::min());
    seekRelative(distance);
    return static_cast<std::int32_t>(distance);
}

std::int32_t CDiskIOStream::skipSome(std::int32_t count)
{
    return skip(count);
}

bool CDiskIOStream::isEndOfStream()
{
    MutexLock hold(lock_.get());
    return getPosition() >= getSize();
}

void CDiskIOStream::write(const void* data, std::int32_t count)
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    refuseNegative(count);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t total = 0;
    while (total < count) {
        DWORD done = 0;
        if (!WriteFile(handle_.get(), bytes + total, static_cast<DWORD>(count - total), &done, nullptr)) throwLastError();
        if (done == 0) throw CStreamError(String("Not all bytes could be written to '%URI%'."), uri_.get());
        total += static_cast<std::int32_t>(done);
    }
}

std::int32_t CDiskIOStream::writeSome(const void* data, std::int32_t count)
{
    write(data, count);
    return count;
}

void CDiskIOStream::flush()
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    if (!FlushFileBuffers(handle_.get())) throwLastError();
}

P<IStreamMarker> CDiskIOStream::mark()
{
    return P<IStreamMarker>::adopt(new CMarker(getPosition()));
}

void CDiskIOStream::reset(IStreamMarker* marker)
{
    if (!marker) throw CInvalidArgError(String("marker"), String("reset"), this);
    IMarker* own = dynamicCast<IMarker>(marker);
    if (!own) throw CCastError(marker, typeid(IMarker));
    seek(own->getPosition());
}

void CDiskIOStream::moveTo(std::int64_t offset, DWORD origin)
{
    MutexLock hold(lock_.get());
    refuseWhenClosed();
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    if (!SetFilePointerEx(handle_.get(), distance, nullptr, origin)) throwLastError();
}

void CDiskIOStream::seek(std::int64_t position)
{
    moveTo(position, FILE_BEGIN);
}

void CDiskIOStream::seekFromEnd(std::int64_t offset)
{
    moveTo(offset, FILE_END);
}

void CDiskIOStream::seekRelative(std::int64_t offset)
{
    moveTo(offset, FILE_CURRENT);
}

} // namespace tavu::win32

#include "chf/CWinFileStream.h"

#include "tavu/win32/windowsApi.h"

namespace chf {

CWinFileStream::CWinFileStream(Handle file, bool flag) : file_(file), flag_(flag) {}

CWinFileStream::~CWinFileStream()
{
    if (file_ && file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

CWinFileStream::Handle CWinFileStream::createFile(const wchar_t* name, unsigned long access,
                                                  unsigned long shareMode,
                                                  _SECURITY_ATTRIBUTES* security,
                                                  unsigned long creation,
                                                  unsigned long flagsAndAttributes,
                                                  Handle templateFile)
{
    return CreateFileW(name, access, shareMode, security, creation, flagsAndAttributes, templateFile);
}

void CWinFileStream::raiseError(StreamErrorCode code)
{
    throw CStreamError(code, GetLastError());
}

std::int64_t CWinFileStream::tell()
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file_, zero, &position, FILE_CURRENT)) raiseError(StreamErrorCode::Tell);
    return position.QuadPart;
}

std::int64_t CWinFileStream::size()
{
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(file_, &length)) raiseError(StreamErrorCode::Size);
    return length.QuadPart;
}

void CWinFileStream::seek(std::int64_t position)
{
    LARGE_INTEGER target{};
    target.QuadPart = position;
    if (position < 0 || !SetFilePointerEx(file_, target, nullptr, FILE_BEGIN))
        raiseError(StreamErrorCode::Seek);
}

void CWinFileStream::write(const void* source, std::int32_t length)
{
    if (length < 0) raiseError(StreamErrorCode::Write);
    DWORD written = 0;
    if (!WriteFile(file_, source, static_cast<DWORD>(length), &written, nullptr))
        raiseError(StreamErrorCode::Write);
    // A file system that takes only part of a write has run out of room without saying so.
    if (written != static_cast<DWORD>(length))
        throw CStreamError(StreamErrorCode::Write, ERROR_DISK_FULL);
}

void CWinFileStream::read(void* target, std::int32_t length)
{
    if (length < 0) raiseError(StreamErrorCode::Read);
    DWORD got = 0;
    if (!ReadFile(file_, target, static_cast<DWORD>(length), &got, nullptr) ||
        got != static_cast<DWORD>(length))
        raiseError(StreamErrorCode::Read);
}

void CWinFileStream::setEnd(std::int64_t newSize, StreamErrorCode failure)
{
    if (newSize < 0) raiseError(failure);
    const std::int64_t remembered = tell();
    seek(newSize);
    const bool cut = SetEndOfFile(file_) != 0;
    seek(remembered);
    if (!cut) raiseError(failure);
}

void CWinFileStream::shrinkTo(std::int64_t newSize)
{
    setEnd(newSize, StreamErrorCode::Shrink);
}

void CWinFileStream::growTo(std::int64_t newSize)
{
    setEnd(newSize, StreamErrorCode::Grow);
}

} // namespace chf

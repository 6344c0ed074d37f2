#pragma once
#include "chf/CBaseStream.h"

#include <cstdint>

struct _SECURITY_ATTRIBUTES;

namespace chf {

// The raw stream over an open Windows file, with 64-bit positions. The position is the file's
// own file pointer, so the handle must not be used by anyone else while the stream lives.
class CWinFileStream : public CBaseStream {
public:
    // The Win32 HANDLE, kept without <windows.h> in this header.
    using Handle = void*;

    // Adopts `file`: the stream closes it when the last reference goes. The handle must
    // allow every access that will be made (read and write for a file that is built).
    // `flag` is kept but changes nothing.
    CWinFileStream(Handle file, bool flag);

    // CreateFileW with its seven arguments unchanged; INVALID_HANDLE_VALUE on failure.
    static Handle createFile(const wchar_t* name, unsigned long access, unsigned long shareMode,
                             _SECURITY_ATTRIBUTES* security, unsigned long creation,
                             unsigned long flagsAndAttributes, Handle templateFile);

    std::int64_t tell() override;
    std::int64_t size() override;
    void seek(std::int64_t position) override;
    // A short write is a failure, carrying ERROR_DISK_FULL when the system reported none.
    void write(const void* source, std::int32_t length) override;
    // A short read (the end of the file) is a failure.
    void read(void* target, std::int32_t length) override;

    // Both leave the file pointer where it was, also when they fail.
    void shrinkTo(std::int64_t newSize) override;
    void growTo(std::int64_t newSize) override;
    // Throws CStreamError with the code and GetLastError of this moment.
    [[noreturn]] void raiseError(StreamErrorCode code) override;

protected:
    ~CWinFileStream() override;

private:
    void setEnd(std::int64_t newSize, StreamErrorCode failure);

    Handle file_;
    bool flag_;
};

} // namespace chf

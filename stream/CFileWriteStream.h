#pragma once
// A sequential byte stream into a local file: opened at the first SetSize, Skip, Write or
// Rewind, grown to the end of each write that passes the end before the write, and every
// file error reported as -19 with the file name and the Windows code.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "orbx/IWriteStream.h"

namespace orbx {

class IStatusDevice;
class IString;

// Bit 0 of a write stream's mode.
enum class WriteStreamMode : std::uint32_t {
    OpenOrCreate = 0,  // keep the content, create the file when missing
    CreateNew = 1,     // empty an existing file at the first open
};

class CFileWriteStream final : public CInterface_Impl<IWriteStream, iid::WriteStream> {
public:
    // Measures the file without opening it; a failed measurement leaves the stream failed.
    CFileWriteStream(IStatusDevice* sd, IString* path, std::uint32_t mode);

    bool Flush() override;
    // Closes the file; false when the stream had failed or the close fails (reported as
    // -19). The failed state stays until the next use opens the file again. A stream in
    // CreateNew mode opens the file it made keeping its content from then on: using it
    // after Close does not empty it again.
    bool Close() override;
    // A failure reports -19 and answers false without failing the stream.
    bool SetSize(std::uint64_t bytes) override;
    bool Skip(std::uint32_t bytes) override;
    bool WriteExact(const void* data, std::uint32_t length) override;
    // All of length or 0: a file that cannot be opened, grown or written fails the stream
    // (-19), a write the system takes only in part too (with ERROR_DISK_FULL), and a failed
    // stream writes nothing until it is opened again after Close.
    std::uint32_t Write(const void* data, std::uint32_t length) override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetSize() override;
    bool HasFailed() override;
    bool IsGood() override;
    bool Rewind() override;

private:
    ~CFileWriteStream() override;

    bool open();
    bool isOpen() const { return file_ != INVALID_HANDLE_VALUE; }
    bool querySize();
    void report(std::uint32_t windowsError);
    void closeHandle();

    std::uint32_t mode_;
    // While the file is open, its pointer and its size, kept here so that a write asks the
    // system for neither; while it is closed, the size measured last.
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    Ref<IStatusDevice> statusDevice_;
    bool failed_ = false;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    Ref<IString> path_;
    // Set once the file has been made in CreateNew mode; later opens keep it.
    bool created_ = false;
};

} // namespace orbx

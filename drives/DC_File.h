#pragma once
// The root of every drive class: a small buffered file. Its virtual operations are the first
// slots of every drive object; the SCSI classes give several of them a meaning of their own
// (error text, identification text, asynchronous commands, one track of a CD as a file).
// Nothing in the library gives a DC_File a handle, so plain objects answer every file
// operation with its failure value; the buffered behaviour is what they do with one.
#include <cstdint>

#include "core/Win32.h"

class DC_File {
public:
    DC_File();
    virtual ~DC_File();                                      // slot 0: destroy
    DC_File(const DC_File&) = delete;
    DC_File& operator=(const DC_File&) = delete;

    // The calling thread's last Windows error as text, in one process-wide buffer.
    virtual const char* getErrorText();                      // slot 1
    virtual void close();                                    // slot 2
    virtual bool rewind();                                   // slot 3
    virtual bool seekEnd();                                  // slot 4
    // whence 0 from the start, 1 from the position, 2 from the end; others mean 0.
    virtual bool seek(std::int32_t offset, std::int32_t whence);  // slot 5
    // 0xFFFFFFFF without a handle.
    virtual std::uint32_t tell();                            // slot 6
    virtual bool write(const void* data, std::int32_t length);  // slot 7
    // A read crossing the end of the file succeeds with zero bytes beyond it.
    virtual bool read(void* data, std::int32_t length);      // slot 8
    virtual bool isOpen();                                   // slot 9
    virtual bool remove();                                   // slot 10
    virtual const char* getPath();                           // slot 11
    // Low 32 bits of the size of the file at the path; 0 when it cannot be found.
    virtual std::uint32_t getSize();                         // slot 12
    // Free bytes of the path's drive (else the current folder's), at most 0xFFFFFFFF.
    virtual std::uint32_t getFreeSpace();                    // slot 13
    virtual void requestAsync();                             // slot 14
    virtual std::int16_t pollCommand();                      // slot 15
    // Reads length bytes into a 65,535-byte buffer made on first use; null when the read
    // fails, the buffer cannot be made or length does not fit it.
    virtual std::uint8_t* readChunk(std::int32_t length);    // slot 16

    static constexpr std::uint32_t kChunkBytes = 65535;

protected:
    // Takes an open handle of the file at path, with an I/O buffer of bufferBytes; the object
    // closes the handle. Nothing in the library opens a file this way: subclasses that hold a
    // file of their own do.
    void useHandle(HANDLE handle, const char* path, std::uint32_t bufferBytes);

    HANDLE handle_ = nullptr;
    char path_[260] = {};
    char drive_[3] = {};
    char dir_[256] = {};
    char name_[256] = {};
    char ext_[256] = {};

private:
    std::uint32_t offset() const;
    bool flush();
    bool refill();
    // Closes the handle and frees the I/O buffer without writing it.
    void release();

    std::uint8_t* chunkBuffer_ = nullptr;
    std::uint32_t chunkSize_ = 0;
    std::uint8_t* ioBuffer_ = nullptr;
    std::uint8_t* cursor_ = nullptr;
    std::uint32_t ioSize_ = 0;
    std::uint32_t validBytes_ = 0;
    std::uint64_t base_ = 0;  // where the I/O buffer's first byte lies in the file
    std::uint8_t dirty_ = 0;
};

// Free bytes of drive n (1 = A: ... 26 = Z:; any other number: the current folder's drive),
// as a 64-bit count saturated at 0xFFFFFFFF; 0 when the system cannot say.
std::uint32_t GetDriveFreeSpace(std::int16_t drive);
// The current folder (at most 256 characters) in one process-wide buffer.
const char* GetCurrentDirectoryText();
// False for a null or empty path or when nothing is found. "D:" and "D:\" are folders of size
// 0 without touching the drive. Null out pointers are skipped, except isDirectory.
bool GetFileInfo(const char* path, std::uint8_t* isDirectory, std::uint32_t* size, std::uint8_t* hidden,
                 std::uint8_t* archive);

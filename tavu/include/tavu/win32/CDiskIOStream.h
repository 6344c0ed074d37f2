#pragma once
#include "tavu/CObject.h"
#include "tavu/CreationMode.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/ISeekableOutStream.h"
#include "tavu/ISeekableStream.h"
#include "tavu/IURI.h"
#include "tavu/ShareMode.h"
#include "tavu/win32/DiskAccess.h"
#include "tavu/win32/FileHandle.h"

namespace tavu {
class IMutex;
}

namespace tavu::win32 {

// A byte stream over one file of the local file system, opened with CreateFileW. Every file
// operation holds the stream's own re-entrant lock, so one stream may be shared by threads;
// on a closed stream they throw CStreamClosedError. Windows failures become the exceptions
// of throwWin32Error; the stream stays open after them. Negative counts throw
// CInvalidArgError.
//
// Positions may lie beyond the end of the file: seeking there and writing extends it.
class CDiskIOStream : public CObject,
                      public virtual ISeekableIOStream,
                      public virtual ISeekableInStream,
                      public virtual ISeekableOutStream,
                      public virtual ISeekableStream {
public:
    // The marker of a disk stream: a plain position, valid on any disk stream.
    class IMarker : public virtual IStreamMarker {
    public:
        virtual std::int64_t getPosition() const = 0;  // slot 0
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(std::int64_t position) : position_(position) {}
        void markerTag() const override {}
        std::int64_t getPosition() const override { return position_; }

    private:
        std::int64_t position_;
    };

    // Tries made to open a file for writing that another opener holds without sharing
    // writes, and the pause between them.
    static constexpr int SharingRetries = 12;
    static constexpr std::uint32_t SharingRetryPauseMs = 250;

    // Opens the file of a "file" URI or one without scheme. A URI of another scheme or
    // without a path throws CFileNotFoundError; a share or creation value outside the enums
    // throws CInvalidArgError before the file is touched. A missing file or folder throws
    // CFileNotFoundError, a refused access CFileAccessDeniedError, anything else the
    // Windows error. A sharing clash while opening for writing without read-write sharing is
    // tried again SharingRetries times, SharingRetryPauseMs apart.
    CDiskIOStream(const IURI& uri, ShareMode share, CreationMode creation, DiskAccess access, bool deleteOnClose);
    // Closes a still open handle without flushing.
    ~CDiskIOStream() override;

    // IStreamBase
    std::int64_t getPosition() override;
    std::int64_t getSize() override;
    // Never throws; takes no lock.
    bool isClosed() override;
    // Closing a closed stream does nothing.
    void close() override;
    // The URI the stream was opened for, also after close; never throws.
    P<IURI> getURI() override;

    // IInStream
    // Reads exactly count bytes; fewer left throws CEndOfStreamError (without URI) after
    // consuming them.
    void readFully(void* buffer, std::int32_t count) override;
    // At most count bytes, straight into the caller's buffer; 0 at or beyond the end.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // As read.
    std::int32_t readSome(void* buffer, std::int32_t count) override;
    // Moves count bytes on, also beyond the end; no end test.
    void skipFully(std::int32_t count) override;
    // Moves at most to the end of the file and returns the distance moved, which is
    // negative when the position was already beyond the end.
    std::int32_t skip(std::int32_t count) override;
    // As skip.
    std::int32_t skipSome(std::int32_t count) override;
    // True when the position is at or beyond the size.
    bool isEndOfStream() override;

    // IOutStream and IIOStream
    // Writes all count bytes at the position or throws; a write that the system takes only
    // in part is continued, and one that makes no progress throws CStreamError.
    void write(const void* data, std::int32_t count) override;
    // As write; returns count.
    std::int32_t writeSome(const void* data, std::int32_t count) override;
    // Flushes the system's buffers of the file to the disk.
    void flush() override;

    // Resetable and seekable
    P<IStreamMarker> mark() override;
    // A marker of another kind throws CCastError, a null one CInvalidArgError.
    void reset(IStreamMarker* marker) override;
    // From the start; a negative result throws the Windows error and keeps the position.
    void seek(std::int64_t position) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekRelative(std::int64_t offset) override;

private:
    void moveTo(std::int64_t offset, DWORD origin);
    void refuseWhenClosed() const;

    FileHandle handle_;
    P<IMutex> lock_;
    P<IURI> uri_;
};

} // namespace tavu::win32

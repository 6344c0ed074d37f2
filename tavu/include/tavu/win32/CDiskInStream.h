#pragma once
#include "tavu/win32/CDiskIOStream.h"

namespace tavu::win32 {

// A read-only disk stream: an existing file opened for reading. Every operation is the inner
// stream's, with its contracts.
class CDiskInStream : public CObject, public virtual ISeekableInStream, public virtual ISeekableStream {
public:
    CDiskInStream(const IURI& uri, ShareMode share);

    std::int64_t getPosition() override { return stream_.getPosition(); }
    std::int64_t getSize() override { return stream_.getSize(); }
    bool isClosed() override { return stream_.isClosed(); }
    void close() override { stream_.close(); }
    P<IURI> getURI() override { return stream_.getURI(); }

    void readFully(void* buffer, std::int32_t count) override { stream_.readFully(buffer, count); }
    std::int32_t read(void* buffer, std::int32_t count) override { return stream_.read(buffer, count); }
    std::int32_t readSome(void* buffer, std::int32_t count) override { return stream_.readSome(buffer, count); }
    void skipFully(std::int32_t count) override { stream_.skipFully(count); }
    std::int32_t skip(std::int32_t count) override { return stream_.skip(count); }
    std::int32_t skipSome(std::int32_t count) override { return stream_.skipSome(count); }
    bool isEndOfStream() override { return stream_.isEndOfStream(); }

    P<IStreamMarker> mark() override { return stream_.mark(); }
    void reset(IStreamMarker* marker) override { stream_.reset(marker); }
    void seek(std::int64_t position) override { stream_.seek(position); }
    void seekFromEnd(std::int64_t offset) override { stream_.seekFromEnd(offset); }
    void seekRelative(std::int64_t offset) override { stream_.seekRelative(offset); }

private:
    CDiskIOStream stream_;
};

} // namespace tavu::win32

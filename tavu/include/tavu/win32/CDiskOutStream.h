#pragma once
#include "tavu/win32/CDiskIOStream.h"

namespace tavu::win32 {

// A write-only disk stream. Every operation is the inner stream's, with its contracts.
class CDiskOutStream : public CObject, public virtual ISeekableOutStream, public virtual ISeekableStream {
public:
    CDiskOutStream(const IURI& uri, ShareMode share, CreationMode creation, bool deleteOnClose);

    std::int64_t getPosition() override { return stream_.getPosition(); }
    std::int64_t getSize() override { return stream_.getSize(); }
    bool isClosed() override { return stream_.isClosed(); }
    void close() override { stream_.close(); }
    P<IURI> getURI() override { return stream_.getURI(); }

    void write(const void* data, std::int32_t count) override { stream_.write(data, count); }
    std::int32_t writeSome(const void* data, std::int32_t count) override { return stream_.writeSome(data, count); }
    void flush() override { stream_.flush(); }

    P<IStreamMarker> mark() override { return stream_.mark(); }
    void reset(IStreamMarker* marker) override { stream_.reset(marker); }
    void seek(std::int64_t position) override { stream_.seek(position); }
    void seekFromEnd(std::int64_t offset) override { stream_.seekFromEnd(offset); }
    void seekRelative(std::int64_t offset) override { stream_.seekRelative(offset); }

private:
    CDiskIOStream stream_;
};

} // namespace tavu::win32

#pragma once
#include "tavu/CObject.h"
#include "tavu/ISeekableIOStream.h"
#include "tavu/ISeekableInStream.h"
#include "tavu/ISeekableOutStream.h"
#include "tavu/ISeekableStream.h"

namespace tavu {

class IMemoryBlock;
class IMutex;

// The in-memory stream: readable, writable, seekable and resetable over one memory block,
// which it shares rather than copies (other holders of the block see every write). One
// re-entrant lock serialises every operation but getMemoryBlock. A closed stream refuses
// reads, skips, writes, flush, markers and seeks with CStreamClosedError; the queries still
// answer. Negative counts are refused with CInvalidArgError.
class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
public:
    // The marker this stream hands out: the marked position.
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

    // The most a stream holds: the block's size is a signed 32-bit number.
    static constexpr std::int64_t MaxSize = 0x7FFFFFFF;

    // Over block (a reference is taken), or over a new empty block when it is null; keeps a
    // clone of uri, or none.
    explicit CMemoryIOStream(IMemoryBlock* block = nullptr, const IURI* uri = nullptr);
    ~CMemoryIOStream() override;

    // Empties the stream (size and position 0), open or closed.
    void clear();
    // The stream's block with a reference added. It does not take the lock.
    P<IMemoryBlock> getMemoryBlock() const;

    // IStreamBase
    std::int64_t getPosition() override;
    std::int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // IInStream
    // Reads exactly count bytes; fewer remaining throws CEndOfStreamError (without URI) after
    // consuming what there was.
    void readFully(void* buffer, std::int32_t count) override;
    // At most count bytes; fewer only at the end, 0 there.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // As read.
    std::int32_t readSome(void* buffer, std::int32_t count) override;
    // Skips exactly count bytes; fewer remaining throws CEndOfStreamError after skipping them.
    void skipFully(std::int32_t count) override;
    // At most count bytes; 0 at the end.
    std::int32_t skip(std::int32_t count) override;
    // As skip.
    std::int32_t skipSome(std::int32_t count) override;
    bool isEndOfStream() override;

    // IOutStream and IIOStream
    // Writes all count bytes at the position, overwriting and then extending; when a write
    // reaches the capacity the block grows to at least twice its size. More than MaxSize
    // bytes in all throws CInvalidArgError and writes nothing.
    void write(const void* data, std::int32_t count) override;
    // As write; returns count.
    std::int32_t writeSome(const void* data, std::int32_t count) override;
    // Nothing is buffered: only checks that the stream is open.
    void flush() override;

    // Resetable and seekable
    P<IStreamMarker> mark() override;
    void reset(IStreamMarker* marker) override;
    void seek(std::int64_t position) override;
    void seekFromEnd(std::int64_t offset) override;
    void seekRelative(std::int64_t offset) override;

private:
    void refuseWhenClosed();
    std::int32_t remaining(std::int32_t count);

    P<IMutex> lock_;
    P<IMemoryBlock> block_;
    P<IURI> uri_;
    std::int64_t position_ = 0;
    bool closed_ = false;
};

} // namespace tavu

#pragma once
#include "tavu/CMemoryIOStream.h"
#include "tavu/CObject.h"
#include "tavu/IInStream.h"
#include "tavu/IPeekableInStream.h"

namespace tavu {

class IMemoryManager;

namespace detail {
// IStreamBase and IPeekableInStream both name an operation getPosition, with different
// meanings; these two faces give each a name of its own.
class StreamPositionFace : public virtual IInStream {
public:
    std::int64_t getPosition() final { return getStreamPosition(); }
    virtual std::int64_t getStreamPosition() = 0;
};

class PeekPositionFace : public virtual IPeekableInStream {
public:
    std::int64_t getPosition() final { return getPeekPosition(); }
    virtual std::int64_t getPeekPosition() = 0;
};
} // namespace detail

// A look-ahead buffer in front of an input stream: bytes can be looked at and searched
// for without being consumed; any read-side call then continues where reading stood, or
// consumePeek skips what was looked at. Errors of the source pass through unchanged.
// Used by one thread at a time.
class CPeekableInStream : public CObject, public detail::StreamPositionFace, public detail::PeekPositionFace {
public:
    explicit CPeekableInStream(IInStream* source);
    ~CPeekableInStream() override;

    // IStreamBase::getPosition: the look-ahead is ended first, so this is the read position.
    std::int64_t getStreamPosition() override;
    std::int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // IInStream: each first ends a pending look-ahead, so looked-at bytes come again.
    // Exactly count bytes; the source's CEndOfStreamError when it holds too few, the bytes
    // from the buffer then staying consumed.
    void readFully(void* buffer, std::int32_t count) override;
    // At most count bytes; fewer only at the end of the source, 0 there.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // As read, asking the source's readSome.
    std::int32_t readSome(void* buffer, std::int32_t count) override;
    // Exactly count bytes or the source's CEndOfStreamError.
    void skipFully(std::int32_t count) override;
    // At most count bytes; 0 at the end.
    std::int32_t skip(std::int32_t count) override;
    // As skip, asking the source's skipSome.
    std::int32_t skipSome(std::int32_t count) override;
    bool isEndOfStream() override;

    // IPeekableInStream
    std::int32_t peek(void* buffer, std::int32_t count) override;
    // IPeekableInStream::getPosition: the logical position of the look-ahead cursor.
    std::int64_t getPeekPosition() override;
    std::int32_t find(IMemoryBlock* pattern, std::int32_t window, ISignal* stop) override;
    void rewindPeek() override;
    void consumePeek() override;

private:
    enum class ReadKind { Plain, Fully, Some };
    enum class SkipKind { Plain, Fully, Some };

    void restore();
    void reserve(std::int32_t count);
    std::int32_t readFromBuffer(std::uint8_t*& out, std::int32_t& count);
    std::int32_t readKind(void* buffer, std::int32_t count, ReadKind kind);
    std::int32_t skipKind(std::int32_t count, SkipKind kind);

    static constexpr std::int64_t NoLookAhead = -1;

    P<IInStream> source_;
    P<CMemoryIOStream> buffer_;
    P<IMemoryManager> memoryManager_;
    std::int64_t lookAheadStart_ = NoLookAhead;
};

} // namespace tavu

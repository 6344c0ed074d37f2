#pragma once
#include "tavu/CMemoryIOStream.h"
#include "tavu/CObject.h"
#include "tavu/IInStream.h"

namespace tavu {

class IMemoryManager;

// Turns the Base64 text of a source stream back into bytes. At the first read the whole
// source is read, up to its first NUL byte, and decoded at once. The text is not
// validated: characters outside the alphabet, pad characters among them, decode as the
// value 128 into wrong bytes. The size is unknown (-1).
class CBase64InStream : public CObject, public virtual IInStream {
public:
    // Room the decoding buffers start with.
    static constexpr std::int32_t InitialBufferSize = 1048576;

    // Takes a reference to source; uses memoryManager for its buffers, or one of its own.
    explicit CBase64InStream(IInStream* source, IMemoryManager* memoryManager = nullptr);
    ~CBase64InStream() override;

    // Decoded bytes delivered so far by reads and skips.
    std::int64_t getPosition() override;
    // Always -1.
    std::int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // As read: returns without an error when fewer bytes come.
    void readFully(void* buffer, std::int32_t count) override;
    // At most count decoded bytes; fewer only at the end, 0 there.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // As read.
    std::int32_t readSome(void* buffer, std::int32_t count) override;
    // As skip: returns without an error when fewer bytes remain.
    void skipFully(std::int32_t count) override;
    // At most count decoded bytes; 0 at the end.
    std::int32_t skip(std::int32_t count) override;
    // As skip.
    std::int32_t skipSome(std::int32_t count) override;
    bool isEndOfStream() override;

private:
    void decodeSource(std::int32_t minimum);

    P<IInStream> source_;
    P<IMemoryManager> memoryManager_;
    P<CMemoryIOStream> decoded_;
    std::int64_t position_ = 0;
};

} // namespace tavu

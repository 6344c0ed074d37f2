#pragma once
#include "tavu/CMemoryIOStream.h"
#include "tavu/CObject.h"
#include "tavu/IOutStream.h"

namespace tavu {

class IMemoryManager;

// Turns the bytes written to it into Base64 text (RFC 4648 alphabet, no pad characters, no
// line breaks) on a target stream. The bytes are collected and encoded as one text, followed
// by one NUL byte, when the stream is flushed. Each byte is encoded once: a flush emits the
// bytes written since the previous emit, and destruction emits only what no flush has, or
// the empty text when nothing was ever emitted.
class CBase64OutStream : public CObject, public virtual IOutStream {
public:
    // Room the collecting buffer starts with.
    static constexpr std::int32_t InitialBufferSize = 1048576;

    // Takes a reference to target; uses memoryManager for its buffer, or one of its own.
    explicit CBase64OutStream(IOutStream* target, IMemoryManager* memoryManager = nullptr);
    ~CBase64OutStream() override;

    std::int64_t getPosition() override;
    std::int64_t getSize() override;
    bool isClosed() override;
    // Closes the target and emits nothing.
    void close() override;
    P<IURI> getURI() override;

    // Collects all count bytes.
    void write(const void* data, std::int32_t count) override;
    // Collects all count bytes and returns count.
    std::int32_t writeSome(const void* data, std::int32_t count) override;
    // Writes the text of the bytes not yet emitted and one NUL with one write, then flushes
    // the target. Errors of the target pass through and leave the bytes pending.
    void flush() override;

private:
    void emit();

    P<IOutStream> target_;
    P<IMemoryManager> memoryManager_;
    P<CMemoryIOStream> raw_;
    bool emitted_ = false;
};

} // namespace tavu

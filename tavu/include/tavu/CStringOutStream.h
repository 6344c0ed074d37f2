#pragma once
#include "tavu/CMemoryIOStream.h"
#include "tavu/CObject.h"
#include "tavu/IOutStream.h"
#include "tavu/String.h"

namespace tavu {

// Collects the bytes written to it and hands them out as text. Writes are sequential; the
// stream's size is the number of bytes written, whatever room its buffer already has.
// Closing only records the flag: later writes are still taken.
class CStringOutStream : public virtual IOutStream, public CObject {
public:
    // Room taken when none is asked for.
    static constexpr std::int32_t DefaultCapacity = 65535;

    // A capacity of 0 stands for DefaultCapacity; a negative one throws CInvalidArgError.
    explicit CStringOutStream(std::int32_t initialCapacity = 0);

    std::int64_t getPosition() override;
    // Bytes written so far.
    std::int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // Writes all count bytes.
    void write(const void* data, std::int32_t count) override;
    // Writes all count bytes and returns count.
    std::int32_t writeSome(const void* data, std::int32_t count) override;
    // Nothing is buffered beyond the text itself.
    void flush() override;

    // The bytes written so far, read as text of the system's ANSI code page. Changes
    // nothing; may be called any number of times.
    String getString() const;

private:
    P<CMemoryIOStream> buffer_;
    bool closed_ = false;
    std::int32_t count_ = 0;
};

} // namespace tavu

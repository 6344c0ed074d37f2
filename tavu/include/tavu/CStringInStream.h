#pragma once
#include "tavu/CMemoryIOStream.h"
#include "tavu/CObject.h"
#include "tavu/IInStream.h"

namespace tavu {

// The bytes of a narrow or wide text as an input stream, kept in a private memory stream
// of their own. Every operation answers as that memory stream does, except getURI (null).
class CStringInStream : public virtual IInStream, public CObject {
public:
    // The text's bytes without the terminator.
    explicit CStringInStream(const char* text);
    // The text's UTF-16 units without the terminator, two bytes each, low byte first.
    explicit CStringInStream(const wchar_t* text);

    std::int64_t getPosition() override;
    std::int64_t getSize() override;
    bool isClosed() override;
    // Closes the memory stream: later reads throw CStreamClosedError.
    void close() override;
    P<IURI> getURI() override;

    // Exactly count bytes or CEndOfStreamError (without URI) after consuming what there was.
    void readFully(void* buffer, std::int32_t count) override;
    // At most count bytes; 0 at the end.
    std::int32_t read(void* buffer, std::int32_t count) override;
    // As read.
    std::int32_t readSome(void* buffer, std::int32_t count) override;
    // Exactly count bytes or CEndOfStreamError after skipping what there was.
    void skipFully(std::int32_t count) override;
    // At most count bytes; 0 at the end.
    std::int32_t skip(std::int32_t count) override;
    // As skip.
    std::int32_t skipSome(std::int32_t count) override;
    bool isEndOfStream() override;

private:
    void setText(const void* bytes, std::int32_t byteCount);

    P<CMemoryIOStream> buffer_;
};

} // namespace tavu

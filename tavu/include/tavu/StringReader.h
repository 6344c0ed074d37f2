#pragma once
// The character reader with which string operations walk a text: a plain value on the stack
// that decodes up to 16 characters per call into the encoding and keeps each one's offset.
#include "tavu/ArrayView.h"
#include "tavu/ICharEncoding.h"
#include "tavu/StringPosition.h"

#include <cstdint>

namespace tavu {

class IString;

class StringReader {
public:
    static constexpr std::int32_t BatchSize = 16;

    // total: characters of the whole text, -1 when unknown.
    StringReader(const std::uint8_t* data, std::int32_t byteLength, const ICharEncoding* encoding,
                 std::int32_t total, StringPosition start, bool forward);
    // Over a string object, from its start unless a start is given.
    explicit StringReader(const IString* string, StringPosition start = StringPosition::start(), bool forward = true);
    // Over a zero-terminated wide text (UTF-16; length unknown) or narrow text (Latin-1).
    // A null pointer reads as the empty text.
    static StringReader overWide(const wchar_t* text);
    static StringReader overNarrow(const char* text);
    static StringReader overSet(const ArrayView<wchar_t>& set);
    static StringReader overSet(const ArrayView<char>& set);
    static StringReader overSet(const ArrayView<std::uint32_t>& set);

    // Delivers the next character in the walk direction; false at the end of the walk.
    bool next(std::uint32_t& c);
    // The place of the character last delivered; {-1, -1} when none is current.
    StringPosition position() const;
    // Seeks to p (the end constant: the end of the text); the next character delivered is
    // the one at p (forward) or the one before p (backward).
    void seek(StringPosition p);
    void rewind() { seek(start_); }
    // Characters left from the start in the walk direction.
    std::int32_t remainingFromStart();
    // Characters of the whole text, counted when unknown.
    std::int32_t total();
    // The known character count, -1 when not yet known.
    std::int32_t knownTotal() const { return total_; }

private:
    void learnTotal();

    const std::uint8_t* data_;
    std::int32_t byteLength_;
    const ICharEncoding* encoding_;
    StringPosition start_;
    std::int32_t total_;
    std::int32_t remaining_ = -1;
    bool forward_;
    std::int32_t bufferIndex_ = -1;
    std::int32_t bufferCount_ = 0;
    std::uint32_t buffer_[BatchSize];
    std::int32_t starts_[BatchSize + 1];
    std::int32_t batchIndex_ = 0;
    std::int32_t batchOffset_ = 0;
};

} // namespace tavu

#include "tavu/StringReader.h"

#include "tavu/IString.h"
#include "tavu/charEncodings.h"

#include <cstring>
#include <cwchar>

namespace tavu {

StringReader::StringReader(const std::uint8_t* data, std::int32_t byteLength, const ICharEncoding* encoding,
                           std::int32_t total, StringPosition start, bool forward)
    : data_(data), byteLength_(byteLength), encoding_(encoding), start_(start), total_(total), forward_(forward)
{
    seek(start);
}

StringReader::StringReader(const IString* string, StringPosition start, bool forward)
    : StringReader(string->data(), string->byteLength(), string->getEncoding().get(), string->length(), start, forward)
{
    // The string holds a reference to its encoding for as long as it lives.
}

StringReader StringReader::overWide(const wchar_t* text)
{
    std::int32_t units = text ? static_cast<std::int32_t>(std::wcslen(text)) : 0;
    return StringReader(reinterpret_cast<const std::uint8_t*>(text), units * 2, getUTF16CharEncoding().get(), -1,
                        StringPosition::start(), true);
}

StringReader StringReader::overNarrow(const char* text)
{
    std::int32_t n = text ? static_cast<std::int32_t>(std::strlen(text)) : 0;
    return StringReader(reinterpret_cast<const std::uint8_t*>(text), n, getLatin1CharEncoding().get(), n,
                        StringPosition::start(), true);
}

StringReader StringReader::overSet(const ArrayView<wchar_t>& set)
{
    return StringReader(reinterpret_cast<const std::uint8_t*>(set.items), set.size() * 2, getUTF16CharEncoding().get(), -1,
                        StringPosition::start(), true);
}

StringReader StringReader::overSet(const ArrayView<char>& set)
{
    std::int32_t n = set.size();
    return StringReader(reinterpret_cast<const std::uint8_t*>(set.items), n, getLatin1CharEncoding().get(), n,
                        StringPosition::start(), true);
}

StringReader StringReader::overSet(const ArrayView<std::uint32_t>& set)
{
    std::int32_t n = set.size();
    return StringReader(reinterpret_cast<const std::uint8_t*>(set.items), n * 4, getUTF32CharEncoding().get(), n,
                        StringPosition::start(), true);
}

void StringReader::learnTotal()
{
    if (total_ >= 0) return;
    if (start_.index == -1)
        total_ = encoding_->countChars(data_, byteLength_, 0);
    else
        total_ = start_.index + encoding_->countChars(data_, byteLength_, start_.offset);
}

void StringReader::seek(StringPosition p)
{
    if (p.index == -1) {
        learnTotal();
        p = {total_, byteLength_};
    }
    // A place beyond the text (positionAt past the end gives offset -1) has nothing to read.
    if (p.offset < 0 || p.offset > byteLength_) {
        bufferCount_ = 0;
        bufferIndex_ = -1;
        batchIndex_ = p.index;
        batchOffset_ = byteLength_;
        starts_[0] = byteLength_;
        remaining_ = 0;
        return;
    }
    // Within the current batch only the buffer index moves.
    if (bufferCount_ > 0) {
        if (forward_) {
            std::int32_t i = p.index - (batchIndex_ - bufferCount_);
            if (i >= 0 && i < bufferCount_ && starts_[i] == p.offset) {
                bufferIndex_ = i - 1;
                return;
            }
        } else {
            std::int32_t i = batchIndex_ + bufferCount_ - p.index;
            if (i > 0 && i < bufferCount_ && starts_[i - 1] == p.offset) {
                bufferIndex_ = i - 1;
                return;
            }
        }
    }
    bufferCount_ = 0;
    bufferIndex_ = -1;
    batchIndex_ = p.index;
    batchOffset_ = p.offset;
    starts_[0] = p.offset;
    if (forward_)
        remaining_ = total_ >= 0 ? total_ - p.index : -1;
    else
        remaining_ = p.index;
}

bool StringReader::next(std::uint32_t& c)
{
    if (++bufferIndex_ < bufferCount_) {
        c = buffer_[bufferIndex_];
        return true;
    }
    std::int32_t n = BatchSize;
    if (remaining_ >= 0 && remaining_ < n) n = remaining_;
    std::int32_t decoded = 0;
    if (n >= 1 && data_) {
        std::int32_t offset = forward_
            ? encoding_->decodeForward(buffer_, n, decoded, data_, byteLength_, batchOffset_, starts_)
            : encoding_->decodeBackward(buffer_, n, decoded, data_, byteLength_, batchOffset_, starts_);
        if (decoded > 0) {
            batchIndex_ += forward_ ? decoded : -decoded;
            batchOffset_ = offset;
            if (remaining_ >= 0) remaining_ -= decoded;
            starts_[decoded] = batchOffset_;
            bufferCount_ = decoded;
            bufferIndex_ = 0;
            c = buffer_[0];
            return true;
        }
    }
    // The walk has ended: a forward reader now knows its text's length.
    if (total_ < 0 && forward_ && remaining_ < 0) total_ = batchIndex_;
    bufferCount_ = 0;
    bufferIndex_ = 0;
    starts_[0] = batchOffset_;
    c = 0;
    return false;
}

StringPosition StringReader::position() const
{
    if (bufferIndex_ < 0 || bufferIndex_ >= bufferCount_) return StringPosition::notFound();
    if (forward_) return {batchIndex_ - bufferCount_ + bufferIndex_, starts_[bufferIndex_]};
    return {batchIndex_ + bufferCount_ - bufferIndex_ - 1, starts_[bufferIndex_]};
}

std::int32_t StringReader::remainingFromStart()
{
    if (forward_) {
        if (start_.index == -1) return 0;
        learnTotal();
        return total_ - start_.index;
    }
    if (start_.index == -1) {
        learnTotal();
        return total_;
    }
    return start_.index;
}

std::int32_t StringReader::total()
{
    learnTotal();
    return total_;
}

} // namespace tavu

#include "tavu/CString.h"

#include "tavu/CCPString.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CMethodNotImplementedError.h"
#include "tavu/CWCharString.h"
#include "tavu/String.h"
#include "tavu/StringSearch.h"
#include "tavu/StringTokens.h"
#include "tavu/StringTransform.h"
#include "tavu/cast.h"

#include <cstring>
#include <memory>
#include <typeinfo>

namespace tavu {

namespace {

StringReader readerOf(const wchar_t* text) { return StringReader::overWide(text); }
StringReader readerOf(const char* text) { return StringReader::overNarrow(text); }
StringReader readerOf(IString* text) { return text ? StringReader(text) : StringReader::overNarrow(nullptr); }

// Collation takes the other text as a string object, wrapped without copying.
P<IString> wrap(const wchar_t* text)
{
    return P<IString>::adopt(new CWCharString(text ? text : L"", -1, -1, StorageMode::reference));
}

P<IString> wrap(const char* text)
{
    return P<IString>::adopt(new CCPString(reinterpret_cast<const std::uint8_t*>(text ? text : ""), -1, -1,
                                           StorageMode::reference));
}

P<IString> wrap(IString* text)
{
    return text ? P<IString>(text) : wrap(static_cast<const char*>(nullptr));
}

const std::uint8_t zeroTerminator[4] = {};

} // namespace

CString::CString(const void* data, std::int32_t byteLength, std::int32_t charCount, bool terminated,
                 ICharEncoding* encoding, StorageMode mode)
    : encoding_(encoding)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes) {
        // Nothing to hold: an empty text over a shared terminator.
        bytes = zeroTerminator;
        byteLength = 0;
        charCount = 0;
        terminated = true;
        if (mode == StorageMode::adopt) mode = StorageMode::reference;
    }
    if (byteLength < 0) byteLength = encoding->getTerminatedLength(bytes);
    if (mode == StorageMode::adopt || mode == StorageMode::reference) {
        data_ = bytes;
        ownsBuffer_ = mode == StorageMode::adopt;
        terminated_ = terminated;
    } else {
        const std::int32_t terminator = encoding->getEncodedSize(0);
        // The terminator is one unit (UTF-16, UTF-32): a byte length that ends inside a unit
        // keeps its whole units only, so that the terminator stands where a reader of units
        // (a wide platform call) looks for it. The dangling bytes are no character anyway.
        if (terminator > 1) byteLength -= byteLength % terminator;
        std::uint8_t* buffer = new std::uint8_t[static_cast<std::size_t>(byteLength) + terminator];
        std::memcpy(buffer, bytes, static_cast<std::size_t>(byteLength));
        encoding->encode(0, buffer, byteLength + terminator, byteLength);
        data_ = buffer;
        ownsBuffer_ = true;
        terminated_ = true;
    }
    byteLength_ = byteLength;
    length_ = charCount < 0 ? encoding->countChars(data_, byteLength_, 0) : charCount;
}

CString::CString(TranscodeTag, IString* source, ICharEncoding* target) : encoding_(target)
{
    StringReader r(source);
    std::int32_t bytes = 0;
    std::int32_t chars = 0;
    std::uint32_t c;
    while (r.next(c)) {
        std::int32_t size = target->getEncodedSize(c);
        if (size > 0) {
            bytes += size;
            ++chars;
        }
    }
    const std::int32_t terminator = target->getEncodedSize(0);
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(bytes) + terminator]);
    std::int32_t pos = 0;
    r.rewind();
    while (r.next(c)) pos = target->encode(c, buffer.get(), bytes, pos);
    // Whatever the second pass could not fill stays zero rather than undefined.
    if (pos < bytes) std::memset(buffer.get() + pos, 0, static_cast<std::size_t>(bytes - pos));
    target->encode(0, buffer.get(), bytes + terminator, bytes);
    data_ = buffer.release();
    byteLength_ = bytes;
    terminated_ = true;
    ownsBuffer_ = true;
    length_ = chars;
}

CString::~CString()
{
    if (ownsBuffer_) delete[] const_cast<std::uint8_t*>(data_);
}

StringPosition CString::positionAt(std::int32_t index) const
{
    if (index == -1) return StringPosition::end();
    if (index == length_) return {length_, byteLength_};
    return {index, encoding_->getByteOffset(data_, byteLength_, index)};
}

StringPosition CString::movePosition(StringPosition position, std::int32_t count) const
{
    if (count == 0) return position;
    if (position.index == -1) position = {length_, byteLength_};
    const std::int32_t index = position.index + count;
    if (count < 0) return positionAt(index);
    if (position.offset < 0 || position.offset > byteLength_) return {index, -1};
    std::int32_t advance = encoding_->getByteOffset(data_ + position.offset, byteLength_ - position.offset, count);
    return {index, advance < 0 ? -1 : position.offset + advance};
}

bool CString::canMoveBack() const
{
    return encoding_->canDecodeBackward();
}

std::uint32_t CString::nextChar(StringPosition& position) const
{
    if (position.index < 0 || position.index >= length_) return 0;
    std::uint32_t c = 0;
    std::int32_t after = encoding_->decodeNext(c, data_, byteLength_, position.offset);
    if (after < 0) return 0;
    position = {position.index + 1, after};
    return c;
}

std::uint32_t CString::previousChar(StringPosition& position) const
{
    if (position.index == 0) return 0;
    if (!encoding_->canDecodeBackward()) throw CMethodNotImplementedError(String(), const_cast<CString*>(this), nullptr);
    if (position.index == -1) position = {length_, byteLength_};
    std::uint32_t c = 0;
    std::int32_t start = encoding_->decodePrevious(c, data_, byteLength_, position.offset);
    if (start < 0) {
        position = StringPosition::start();
        return 0;
    }
    position = {position.index - 1, start};
    return c;
}

std::uint32_t CString::getChar(std::int32_t index) const
{
    return getChar(positionAt(index));
}

std::uint32_t CString::getChar(StringPosition position) const
{
    std::uint32_t c = 0;
    return encoding_->decodeNext(c, data_, byteLength_, position.offset) < 0 ? 0 : c;
}

std::uint32_t CString::charAt(std::int32_t index) const
{
    return charAt(positionAt(index));
}

std::uint32_t CString::charAt(StringPosition position) const
{
    if (position.index < 0 || position.index >= length_ || position.offset < 0) return 0;
    return getChar(position);
}

std::uint32_t CString::hashCode() const
{
    std::uint32_t h = 0;
    StringReader r = reader();
    std::uint32_t c;
    while (r.next(c)) h = ((h & 0x0FFFFFFF) << 3) ^ (((h >> 2) ^ c) & 0x7FFFFFFF);
    return h;
}

std::int32_t CString::compareTo(IBase* other) const
{
    if (IString* string = dynamicCast<IString>(other)) {
        StringReader t(string);
        return StringSearch::compare(*this, StringPosition::start(), t, -1, false, false);
    }
    // Strings and other objects are never equal; order them by class name.
    if (!other) return 1;
    return std::strcmp(typeid(*this).name(), typeid(*other).name()) >= 0 ? 1 : -1;
}

P<IString> CString::substring(StringPosition from, StringPosition to) const
{
    if (from.index == -1) from = {length_, byteLength_};
    if (to.index == -1) to = {length_, byteLength_};
    auto inside = [this](StringPosition p) {
        return p.index >= 0 && p.index <= length_ && p.offset >= 0 && p.offset <= byteLength_;
    };
    if (!inside(from) || !inside(to) || from.index > to.index || from.offset > to.offset)
        throw CInvalidArgError("from, to", "substring", const_cast<CString*>(this), nullptr);
    return P<IString>::adopt(new CStringSlice(this, from, to));
}

bool CString::isNull() const { return false; }
std::uint32_t CString::getEncodingId() const { return encoding_->getId(); }
bool CString::isInEncoding(std::uint32_t id) const { return encoding_->getId() == id; }
P<ICharEncoding> CString::getEncoding() const { return encoding_; }
std::int32_t CString::length() const { return length_; }
bool CString::isEmpty() const { return length_ == 0; }
bool CString::hasTerminatedBuffer() const { return terminated_; }

P<IString> CString::terminatedCopy() const
{
    if (terminated_) return P<IString>(const_cast<CString*>(this));
    return P<IString>::adopt(new CString(data_, byteLength_, length_, false, encoding_.get(), StorageMode::copy));
}

const std::uint8_t* CString::data() const { return data_; }
std::int32_t CString::byteLength() const { return byteLength_; }

CStringSlice::CStringSlice(const CString* source, StringPosition from, StringPosition to)
    : CString(source->data() + from.offset, to.offset - from.offset, to.index - from.index, false,
              source->encodingPointer(), StorageMode::reference),
      source_(const_cast<CString*>(source))
{
}

CStringSlice::~CStringSlice() = default;

std::int32_t CString::compare(const wchar_t* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, false);
}

std::int32_t CString::compare(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, false);
}

std::int32_t CString::compare(const char* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, false);
}

std::int32_t CString::compare(const char* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, false);
}

std::int32_t CString::compare(IString* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, false);
}

std::int32_t CString::compare(IString* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, false);
}

std::int32_t CString::compareIgnoreCase(const wchar_t* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, true);
}

std::int32_t CString::compareIgnoreCase(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, true);
}

std::int32_t CString::compareIgnoreCase(const char* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, true);
}

std::int32_t CString::compareIgnoreCase(const char* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, true);
}

std::int32_t CString::compareIgnoreCase(IString* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, start, t, length, false, true);
}

std::int32_t CString::compareIgnoreCase(IString* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::compare(*this, positionAt(startIndex), t, length, false, true);
}

std::int32_t CString::collate(const wchar_t* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), false);
}

std::int32_t CString::collate(const char* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), false);
}

std::int32_t CString::collate(IString* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), false);
}

std::int32_t CString::collateIgnoreCase(const wchar_t* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), true);
}

std::int32_t CString::collateIgnoreCase(const char* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), true);
}

std::int32_t CString::collateIgnoreCase(IString* text) const
{
    return StringSearch::collate(*this, wrap(text).get(), true);
}

bool CString::equals(const wchar_t* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, false);
}

bool CString::equals(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, false);
}

bool CString::equals(const char* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, false);
}

bool CString::equals(const char* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, false);
}

bool CString::equals(IString* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, false);
}

bool CString::equals(IString* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, false);
}

bool CString::equalsIgnoreCase(const wchar_t* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, true);
}

bool CString::equalsIgnoreCase(const wchar_t* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, true);
}

bool CString::equalsIgnoreCase(const char* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, true);
}

bool CString::equalsIgnoreCase(const char* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, true);
}

bool CString::equalsIgnoreCase(IString* text, StringPosition start, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, start, t, length, true);
}

bool CString::equalsIgnoreCase(IString* text, std::int32_t startIndex, std::int32_t length) const
{
    StringReader t = readerOf(text);
    return StringSearch::equals(*this, positionAt(startIndex), t, length, true);
}

bool CString::startsWith(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, false);
}

bool CString::startsWith(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, false);
}

bool CString::startsWith(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, false);
}

bool CString::startsWith(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, false);
}

bool CString::startsWith(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, false);
}

bool CString::startsWith(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, false);
}

bool CString::startsWithIgnoreCase(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, true);
}

bool CString::startsWithIgnoreCase(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, true);
}

bool CString::startsWithIgnoreCase(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, true);
}

bool CString::startsWithIgnoreCase(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, true);
}

bool CString::startsWithIgnoreCase(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, start, t, true);
}

bool CString::startsWithIgnoreCase(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::startsWith(*this, positionAt(startIndex), t, true);
}

bool CString::endsWith(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, false);
}

bool CString::endsWith(const char* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, false);
}

bool CString::endsWith(IString* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, false);
}

bool CString::endsWithIgnoreCase(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, true);
}

bool CString::endsWithIgnoreCase(const char* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, true);
}

bool CString::endsWithIgnoreCase(IString* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::endsWith(*this, t, true);
}

StringPosition CString::find(std::uint32_t c, StringPosition start) const
{
    return StringSearch::findChar(*this, c, start, false);
}

StringPosition CString::find(std::uint32_t c, std::int32_t startIndex) const
{
    return StringSearch::findChar(*this, c, positionAt(startIndex), false);
}

StringPosition CString::find(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, false);
}

StringPosition CString::find(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::find(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, false);
}

StringPosition CString::find(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::find(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, false);
}

StringPosition CString::find(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::findIgnoreCase(std::uint32_t c, StringPosition start) const
{
    return StringSearch::findChar(*this, c, start, true);
}

StringPosition CString::findIgnoreCase(std::uint32_t c, std::int32_t startIndex) const
{
    return StringSearch::findChar(*this, c, positionAt(startIndex), true);
}

StringPosition CString::findIgnoreCase(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, true);
}

StringPosition CString::findIgnoreCase(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findIgnoreCase(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, true);
}

StringPosition CString::findIgnoreCase(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findIgnoreCase(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, start, true);
}

StringPosition CString::findIgnoreCase(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findAny(const WideList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, WideTextList(any), start, matchIndex, false);
}

StringPosition CString::findAny(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, WideTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAny(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, NarrowTextList(any), start, matchIndex, false);
}

StringPosition CString::findAny(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, NarrowTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAny(const StringList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, StringTextList(any), start, matchIndex, false);
}

StringPosition CString::findAny(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, StringTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAny(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findAny(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAny(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findAny(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAny(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findAny(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findAnyIgnoreCase(const WideList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, WideTextList(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, WideTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, NarrowTextList(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, NarrowTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const StringList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, StringTextList(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, StringTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findAnyIgnoreCase(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLast(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, false);
}

StringPosition CString::findLast(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::findLast(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, false);
}

StringPosition CString::findLast(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::findLast(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, false);
}

StringPosition CString::findLast(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), false);
}

StringPosition CString::findLast(std::uint32_t c, StringPosition start) const
{
    return StringSearch::findLastChar(*this, c, start, false);
}

StringPosition CString::findLast(std::uint32_t c, std::int32_t startIndex) const
{
    return StringSearch::findLastChar(*this, c, positionAt(startIndex), false);
}

StringPosition CString::findLastIgnoreCase(const wchar_t* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, true);
}

StringPosition CString::findLastIgnoreCase(const wchar_t* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findLastIgnoreCase(const char* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, true);
}

StringPosition CString::findLastIgnoreCase(const char* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findLastIgnoreCase(IString* text, StringPosition start) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, start, true);
}

StringPosition CString::findLastIgnoreCase(IString* text, std::int32_t startIndex) const
{
    StringReader t = readerOf(text);
    return StringSearch::findLastText(*this, t, positionAt(startIndex), true);
}

StringPosition CString::findLastIgnoreCase(std::uint32_t c, StringPosition start) const
{
    return StringSearch::findLastChar(*this, c, start, true);
}

StringPosition CString::findLastIgnoreCase(std::uint32_t c, std::int32_t startIndex) const
{
    return StringSearch::findLastChar(*this, c, positionAt(startIndex), true);
}

StringPosition CString::findLastAny(const WideList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, WideTextList(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, WideTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAny(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, NarrowTextList(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, NarrowTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAny(const StringList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, StringTextList(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, StringTextList(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAny(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAny(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAny(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, false);
}

StringPosition CString::findLastAny(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, false);
}

StringPosition CString::findLastAnyIgnoreCase(const WideList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, WideTextList(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const WideList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, WideTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const NarrowList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, NarrowTextList(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const NarrowList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, NarrowTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const StringList& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, StringTextList(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const StringList& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, StringTextList(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const WideSet& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const WideSet& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const Latin1Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const Latin1Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const UTF32Set& any, StringPosition start, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), start, matchIndex, true);
}

StringPosition CString::findLastAnyIgnoreCase(const UTF32Set& any, std::int32_t startIndex, std::int32_t* matchIndex) const
{
    return StringSearch::findLastAny(*this, CharSet(any), positionAt(startIndex), matchIndex, true);
}

P<IString> CString::substring(std::int32_t fromIndex, std::int32_t toIndex) const
{
    return substring(positionAt(fromIndex), positionAt(toIndex));
}

P<IString> CString::append(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, {length_, byteLength_}, 0, t);
}

P<IString> CString::append(const char* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, {length_, byteLength_}, 0, t);
}

P<IString> CString::append(IString* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, {length_, byteLength_}, 0, t);
}

P<IString> CString::prepend(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, StringPosition::start(), 0, t);
}

P<IString> CString::prepend(const char* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, StringPosition::start(), 0, t);
}

P<IString> CString::prepend(IString* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, StringPosition::start(), 0, t);
}

P<IString> CString::replaceRange(StringPosition place, std::int32_t count, const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, place, count, t);
}

P<IString> CString::replaceRange(std::int32_t placeIndex, std::int32_t count, const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, positionAt(placeIndex), count, t);
}

P<IString> CString::replaceRange(StringPosition place, std::int32_t count, const char* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, place, count, t);
}

P<IString> CString::replaceRange(std::int32_t placeIndex, std::int32_t count, const char* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, positionAt(placeIndex), count, t);
}

P<IString> CString::replaceRange(StringPosition place, std::int32_t count, IString* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, place, count, t);
}

P<IString> CString::replaceRange(std::int32_t placeIndex, std::int32_t count, IString* text) const
{
    StringReader t = readerOf(text);
    return StringTransform::splice(*this, positionAt(placeIndex), count, t);
}

P<IString> CString::nextToken(StringPosition& cursor, const wchar_t* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, false);
}

P<IString> CString::nextToken(StringPosition& cursor, const char* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, false);
}

P<IString> CString::nextToken(StringPosition& cursor, IString* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, false);
}

P<IString> CString::nextToken(StringPosition& cursor, std::uint32_t separator) const
{
    return StringTokens::nextToken(*this, cursor, separator, false);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& cursor, const wchar_t* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, true);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& cursor, const char* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, true);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& cursor, IString* separator) const
{
    StringReader t = readerOf(separator);
    return StringTokens::nextToken(*this, cursor, t, true);
}

P<IString> CString::nextTokenIgnoreCase(StringPosition& cursor, std::uint32_t separator) const
{
    return StringTokens::nextToken(*this, cursor, separator, true);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const WideList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, WideTextList(separators), matchIndex, false);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const NarrowList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, NarrowTextList(separators), matchIndex, false);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const StringList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, StringTextList(separators), matchIndex, false);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const WideSet& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, false);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const Latin1Set& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, false);
}

P<IString> CString::nextTokenAny(StringPosition& cursor, const UTF32Set& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, false);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const WideList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, WideTextList(separators), matchIndex, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const NarrowList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, NarrowTextList(separators), matchIndex, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const StringList& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, StringTextList(separators), matchIndex, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const WideSet& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const Latin1Set& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, true);
}

P<IString> CString::nextTokenAnyIgnoreCase(StringPosition& cursor, const UTF32Set& separators, std::int32_t* matchIndex) const
{
    return StringTokens::nextTokenAny(*this, cursor, CharSet(separators), matchIndex, true);
}

std::int32_t CString::count(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, false);
}

std::int32_t CString::count(const char* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, false);
}

std::int32_t CString::count(IString* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, false);
}

std::int32_t CString::count(std::uint32_t c) const
{
    return StringSearch::countChar(*this, c, false);
}

std::int32_t CString::countIgnoreCase(const wchar_t* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, true);
}

std::int32_t CString::countIgnoreCase(const char* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, true);
}

std::int32_t CString::countIgnoreCase(IString* text) const
{
    StringReader t = readerOf(text);
    return StringSearch::countText(*this, t, true);
}

std::int32_t CString::countIgnoreCase(std::uint32_t c) const
{
    return StringSearch::countChar(*this, c, true);
}

std::int32_t CString::countAny(const WideList& any) const
{
    return StringSearch::countAny(*this, WideTextList(any), false);
}

std::int32_t CString::countAny(const NarrowList& any) const
{
    return StringSearch::countAny(*this, NarrowTextList(any), false);
}

std::int32_t CString::countAny(const StringList& any) const
{
    return StringSearch::countAny(*this, StringTextList(any), false);
}

std::int32_t CString::countAny(const WideSet& any) const
{
    return StringSearch::countAny(*this, CharSet(any), false);
}

std::int32_t CString::countAny(const Latin1Set& any) const
{
    return StringSearch::countAny(*this, CharSet(any), false);
}

std::int32_t CString::countAny(const UTF32Set& any) const
{
    return StringSearch::countAny(*this, CharSet(any), false);
}

std::int32_t CString::countAnyIgnoreCase(const WideList& any) const
{
    return StringSearch::countAny(*this, WideTextList(any), true);
}

std::int32_t CString::countAnyIgnoreCase(const NarrowList& any) const
{
    return StringSearch::countAny(*this, NarrowTextList(any), true);
}

std::int32_t CString::countAnyIgnoreCase(const StringList& any) const
{
    return StringSearch::countAny(*this, StringTextList(any), true);
}

std::int32_t CString::countAnyIgnoreCase(const WideSet& any) const
{
    return StringSearch::countAny(*this, CharSet(any), true);
}

std::int32_t CString::countAnyIgnoreCase(const Latin1Set& any) const
{
    return StringSearch::countAny(*this, CharSet(any), true);
}

std::int32_t CString::countAnyIgnoreCase(const UTF32Set& any) const
{
    return StringSearch::countAny(*this, CharSet(any), true);
}

P<IString> CString::trim(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::both, false);
}

P<IString> CString::trimIgnoreCase(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::both, true);
}

P<IString> CString::trimStart(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::start, false);
}

P<IString> CString::trimStartIgnoreCase(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::start, true);
}

P<IString> CString::trimEnd(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::end, false);
}

P<IString> CString::trimEndIgnoreCase(std::uint32_t c) const
{
    return StringTokens::trim(*this, c, StringTokens::Ends::end, true);
}

P<IString> CString::trimChars(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, false);
}

P<IString> CString::trimChars(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, false);
}

P<IString> CString::trimChars(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, false);
}

P<IString> CString::trimCharsIgnoreCase(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, true);
}

P<IString> CString::trimCharsIgnoreCase(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, true);
}

P<IString> CString::trimCharsIgnoreCase(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::both, true);
}

P<IString> CString::trimCharsStart(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, false);
}

P<IString> CString::trimCharsStart(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, false);
}

P<IString> CString::trimCharsStart(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, false);
}

P<IString> CString::trimCharsStartIgnoreCase(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, true);
}

P<IString> CString::trimCharsStartIgnoreCase(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, true);
}

P<IString> CString::trimCharsStartIgnoreCase(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::start, true);
}

P<IString> CString::trimCharsEnd(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, false);
}

P<IString> CString::trimCharsEnd(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, false);
}

P<IString> CString::trimCharsEnd(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, false);
}

P<IString> CString::trimCharsEndIgnoreCase(const WideSet& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, true);
}

P<IString> CString::trimCharsEndIgnoreCase(const Latin1Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, true);
}

P<IString> CString::trimCharsEndIgnoreCase(const UTF32Set& set) const
{
    return StringTokens::trimChars(*this, CharSet(set), StringTokens::Ends::end, true);
}

P<IString> CString::replaceAll(const wchar_t* from, const wchar_t* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, false), t);
}

P<IString> CString::replaceAll(const char* from, const char* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, false), t);
}

P<IString> CString::replaceAll(IString* from, IString* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, false), t);
}

P<IString> CString::replaceAll(std::uint32_t from, std::uint32_t to) const
{
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, CharMatch(from, false), t);
}

P<IString> CString::replaceAllIgnoreCase(const wchar_t* from, const wchar_t* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, true), t);
}

P<IString> CString::replaceAllIgnoreCase(const char* from, const char* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, true), t);
}

P<IString> CString::replaceAllIgnoreCase(IString* from, IString* to) const
{
    StringReader f = readerOf(from);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, TextMatch(f, true), t);
}

P<IString> CString::replaceAllIgnoreCase(std::uint32_t from, std::uint32_t to) const
{
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, CharMatch(from, true), t);
}

P<IString> CString::replaceAny(const WideList& any, const wchar_t* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(WideTextList(any), false), t);
}

P<IString> CString::replaceAny(const NarrowList& any, const char* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(NarrowTextList(any), false), t);
}

P<IString> CString::replaceAny(const StringList& any, IString* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(StringTextList(any), false), t);
}

P<IString> CString::replaceChars(const WideSet& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceChars(const Latin1Set& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceChars(const UTF32Set& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceChars(const WideSet& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceChars(const Latin1Set& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceChars(const UTF32Set& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, false), t);
}

P<IString> CString::replaceAnyIgnoreCase(const WideList& any, const wchar_t* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(WideTextList(any), true), t);
}

P<IString> CString::replaceAnyIgnoreCase(const NarrowList& any, const char* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(NarrowTextList(any), true), t);
}

P<IString> CString::replaceAnyIgnoreCase(const StringList& any, IString* to) const
{
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, AnyTextMatch(StringTextList(any), true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const WideSet& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const Latin1Set& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const UTF32Set& set, IString* to) const
{
    CharSet members(set);
    StringReader t = readerOf(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const WideSet& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const Latin1Set& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::replaceCharsIgnoreCase(const UTF32Set& set, std::uint32_t to) const
{
    CharSet members(set);
    StringReader t = StringTransform::overChar(to);
    return StringTransform::replaceMatches(*this, SetMatch(members, true), t);
}

P<IString> CString::toLowerCase() const
{
    return StringTransform::mapCase(*this, false);
}

P<IString> CString::toUpperCase() const
{
    return StringTransform::mapCase(*this, true);
}

} // namespace tavu

#include "tavu/StringTransform.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CString.h"
#include "tavu/String.h"
#include "tavu/UnicodeTables.h"
#include "tavu/charEncodings.h"

#include <cstring>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace tavu {

namespace {

struct Range {
    StringPosition start;
    StringPosition end;
};

// A result's byte or character count, refused as an allocation would be when no 32-bit count
// holds it: many matches of a long text multiply past 2^31.
std::int32_t fitted(std::int64_t count)
{
    if (count > INT32_MAX) throw std::bad_alloc();
    return static_cast<std::int32_t>(count);
}

// Bytes and characters of text in encoding; false when a character cannot be stored. With
// dropping, such characters are left out instead (encode writes nothing for them).
bool measure(const ICharEncoding* encoding, StringReader& text, std::int32_t& bytes, std::int32_t& chars,
             bool dropping = false)
{
    std::int64_t total = 0;
    chars = 0;
    text.rewind();
    std::uint32_t c;
    while (text.next(c)) {
        std::int32_t size = encoding->getEncodedSize(c);
        if (size == 0) {
            if (dropping) continue;
            return false;
        }
        total += size;
        ++chars;
    }
    bytes = fitted(total);
    return true;
}

// What cannot be stored in this string's encoding goes to its UTF-8 form; what UTF-8 cannot
// store either (values above U+10FFFF) is left out, as transcoding leaves it out.
bool measureOrFallBack(const CString& s, StringReader& text, std::int32_t& bytes, std::int32_t& chars)
{
    if (measure(s.encodingPointer(), text, bytes, chars)) return true;
    if (!s.isInEncoding(EncodingIdUTF8)) return false;
    return measure(s.encodingPointer(), text, bytes, chars, true);
}

std::int32_t encodeAll(const ICharEncoding* encoding, StringReader& text, std::uint8_t* buf, std::int32_t len,
                       std::int32_t pos)
{
    text.rewind();
    std::uint32_t c;
    while (text.next(c)) pos = encoding->encode(c, buf, len, pos);
    return pos;
}

// Takes over a buffer of bytes + terminator whose text is already written.
P<IString> finish(std::unique_ptr<std::uint8_t[]>& buffer, std::int32_t bytes, std::int32_t chars, ICharEncoding* encoding)
{
    encoding->encode(0, buffer.get(), bytes + encoding->getEncodedSize(0), bytes);
    P<IString> result = P<IString>::adopt(new CString(buffer.get(), bytes, chars, true, encoding, StorageMode::adopt));
    buffer.release();
    return result;
}

std::unique_ptr<std::uint8_t[]> allocate(const ICharEncoding* encoding, std::int32_t bytes)
{
    return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[static_cast<std::size_t>(bytes) + encoding->getEncodedSize(0)]);
}

P<CString> asUTF8(const CString& s)
{
    return P<CString>::adopt(new CString(CString::TranscodeTag{}, const_cast<CString*>(&s), getUTF8CharEncoding().get()));
}

bool validPlace(const CString& s, StringPosition p)
{
    return p.index >= 0 && p.index <= s.length() && p.offset >= 0 && p.offset <= s.byteLength();
}

} // namespace

bool TextMatch::next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const
{
    if (length_ == 0) return false;
    start = StringSearch::findText(s, needle_, from, ignoreCase_);
    if (start.index == -1) return false;
    end = s.movePosition(start, length_);
    return true;
}

bool CharMatch::next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const
{
    start = StringSearch::findChar(s, c_, from, ignoreCase_);
    if (start.index == -1) return false;
    end = s.movePosition(start, 1);
    return true;
}

bool AnyTextMatch::next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const
{
    std::int32_t k = -1;
    start = StringSearch::findAny(s, list_, from, &k, ignoreCase_);
    if (start.index == -1) return false;
    end = s.movePosition(start, list_.element(k).total());
    return true;
}

bool SetMatch::next(const CString& s, StringPosition from, StringPosition& start, StringPosition& end) const
{
    start = StringSearch::findAny(s, set_, from, nullptr, ignoreCase_);
    if (start.index == -1) return false;
    end = s.movePosition(start, 1);
    return true;
}

StringReader StringTransform::overChar(const std::uint32_t& c)
{
    return StringReader(reinterpret_cast<const std::uint8_t*>(&c), 4, getUTF32CharEncoding().get(), 1,
                        StringPosition::start(), true);
}

P<IString> StringTransform::splice(const CString& s, StringPosition place, std::int32_t count, StringReader& text)
{
    if (place.index == -1) place = {s.length(), s.byteLength()};
    if (!validPlace(s, place)) throw CInvalidArgError("place", "replaceRange", const_cast<CString*>(&s), nullptr);
    if (count == -1) count = s.length() - place.index;
    if (count < 0 || count > s.length() - place.index)
        throw CInvalidArgError("count", "replaceRange", const_cast<CString*>(&s), nullptr);

    ICharEncoding* encoding = s.encodingPointer();
    std::int32_t textBytes;
    std::int32_t textChars;
    if (!measureOrFallBack(s, text, textBytes, textChars)) {
        // This encoding cannot hold the text: do the splice on the UTF-8 form.
        P<CString> utf8 = asUTF8(s);
        return splice(*utf8, utf8->positionAt(place.index), count, text);
    }
    StringPosition end = s.movePosition(place, count);
    const std::int32_t tail = s.byteLength() - end.offset;
    const std::int32_t bytes = fitted(std::int64_t{place.offset} + textBytes + tail);
    const std::int32_t chars = fitted(std::int64_t{place.index} + textChars + (s.length() - end.index));
    auto buffer = allocate(encoding, bytes);
    std::memcpy(buffer.get(), s.data(), static_cast<std::size_t>(place.offset));
    std::int32_t pos = encodeAll(encoding, text, buffer.get(), bytes, place.offset);
    std::memcpy(buffer.get() + pos, s.data() + end.offset, static_cast<std::size_t>(tail));
    return finish(buffer, bytes, chars, encoding);
}

P<IString> StringTransform::replaceMatches(const CString& s, const MatchFinder& finder, StringReader& text)
{
    std::vector<Range> matches;
    std::int32_t matchedBytes = 0;
    std::int32_t matchedChars = 0;
    StringPosition from = StringPosition::start();
    Range r;
    while (finder.next(s, from, r.start, r.end)) {
        matches.push_back(r);
        matchedBytes += r.end.offset - r.start.offset;
        matchedChars += r.end.index - r.start.index;
        if (r.end.index <= r.start.index) break;  // an empty match would never move on
        from = r.end;
    }
    if (matches.empty()) return P<IString>(const_cast<CString*>(&s));

    ICharEncoding* encoding = s.encodingPointer();
    std::int32_t textBytes;
    std::int32_t textChars;
    if (!measureOrFallBack(s, text, textBytes, textChars)) {
        P<CString> utf8 = asUTF8(s);
        return replaceMatches(*utf8, finder, text);
    }
    const std::int32_t n = static_cast<std::int32_t>(matches.size());
    const std::int32_t bytes = fitted(std::int64_t{s.byteLength()} - matchedBytes + std::int64_t{n} * textBytes);
    const std::int32_t chars = fitted(std::int64_t{s.length()} - matchedChars + std::int64_t{n} * textChars);
    auto buffer = allocate(encoding, bytes);
    std::int32_t pos = 0;
    std::int32_t copied = 0;
    for (const Range& m : matches) {
        std::memcpy(buffer.get() + pos, s.data() + copied, static_cast<std::size_t>(m.start.offset - copied));
        pos += m.start.offset - copied;
        pos = encodeAll(encoding, text, buffer.get(), bytes, pos);
        copied = m.end.offset;
    }
    std::memcpy(buffer.get() + pos, s.data() + copied, static_cast<std::size_t>(s.byteLength() - copied));
    return finish(buffer, bytes, chars, encoding);
}

P<IString> StringTransform::mapCase(const CString& s, bool upper)
{
    if (s.length() == 0) return P<IString>(const_cast<CString*>(&s));
    const UnicodeTables& tables = unicodeTables();
    ICharEncoding* encoding = s.encodingPointer();
    bool changed = false;
    std::int32_t bytes = 0;
    StringReader r = s.reader();
    std::uint32_t c;
    while (r.next(c)) {
        std::uint32_t m = upper ? tables.toUpper(c) : tables.toLower(c);
        changed = changed || m != c;
        bytes += encoding->getEncodedSize(m);
    }
    if (!changed) return P<IString>(const_cast<CString*>(&s));
    auto buffer = allocate(encoding, bytes);
    std::int32_t pos = 0;
    std::int32_t chars = 0;
    r.rewind();
    while (r.next(c)) {
        std::uint32_t m = upper ? tables.toUpper(c) : tables.toLower(c);
        std::int32_t after = encoding->encode(m, buffer.get(), bytes, pos);
        if (after != pos) ++chars;
        pos = after;
    }
    return finish(buffer, bytes, chars, encoding);
}

} // namespace tavu

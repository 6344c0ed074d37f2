#include "tavu/StringSearch.h"

#include "tavu/CString.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include <cwchar>

namespace tavu {

namespace {

class EqualChar : public StringSearch::CharTest {
public:
    EqualChar(std::uint32_t c, bool ignoreCase) : c_(c), lower_(toLowerCase(c)), ignoreCase_(ignoreCase) {}
    std::int32_t test(std::uint32_t x) const override
    {
        return x == c_ || (ignoreCase_ && toLowerCase(x) == lower_) ? 0 : -1;
    }
private:
    std::uint32_t c_;
    std::uint32_t lower_;
    bool ignoreCase_;
};

class SetMember : public StringSearch::CharTest {
public:
    SetMember(const CharSet& set, bool ignoreCase) : set_(set), ignoreCase_(ignoreCase) {}
    std::int32_t test(std::uint32_t x) const override { return set_.indexOf(x, ignoreCase_); }
private:
    const CharSet& set_;
    bool ignoreCase_;
};

void setMatch(std::int32_t* matchIndex, std::int32_t value)
{
    if (matchIndex) *matchIndex = value;
}

// Characters of s from start on (0 at or beyond the end).
std::int32_t charsAfter(const CString& s, StringPosition start)
{
    if (start.index == -1 || start.offset < 0) return 0;
    std::int32_t n = s.length() - start.index;
    return n > 0 ? n : 0;
}

} // namespace

StringReader StringTextList::element(std::int32_t i) const
{
    return StringReader(list_[i].get());
}

std::int32_t CharSet::indexOf(std::uint32_t c, bool ignoreCase) const
{
    StringReader r = reader_;
    std::uint32_t lower = ignoreCase ? toLowerCase(c) : c;
    std::uint32_t m;
    for (std::int32_t i = 0; r.next(m); ++i)
        if (m == c || (ignoreCase && toLowerCase(m) == lower)) return i;
    return -1;
}

std::int32_t StringSearch::compare(const CString& s, StringPosition start, StringReader& other, std::int32_t limit,
                                   bool prefix, bool ignoreCase)
{
    StringReader mine = s.reader(start);
    for (std::int32_t i = 0;; ++i) {
        if (limit != -1 && i >= limit) return 0;
        std::uint32_t o;
        std::uint32_t m;
        if (!other.next(o)) {
            if (prefix) return 0;
            return mine.next(m) ? 1 : 0;
        }
        if (!mine.next(m)) return -1;
        if (ignoreCase) {
            m = toLowerCase(m);
            o = toLowerCase(o);
        }
        if (m != o) return m < o ? -1 : 1;
    }
}

bool StringSearch::equals(const CString& s, StringPosition start, StringReader& other, std::int32_t limit, bool ignoreCase)
{
    if (limit == -1 && other.knownTotal() >= 0 && charsAfter(s, start) < other.knownTotal()) return false;
    return compare(s, start, other, limit, false, ignoreCase) == 0;
}

bool StringSearch::startsWith(const CString& s, StringPosition start, StringReader& other, bool ignoreCase)
{
    return compare(s, start, other, -1, true, ignoreCase) == 0;
}

bool StringSearch::endsWith(const CString& s, StringReader& other, bool ignoreCase)
{
    std::int32_t n = other.total();
    if (n > s.length()) return false;
    return compare(s, s.positionAt(s.length() - n), other, n, false, ignoreCase) == 0;
}

std::int32_t StringSearch::collate(const CString& s, IString* other, bool ignoreCase)
{
    String mine(const_cast<CString*>(&s));
    String theirs(other);
    if (ignoreCase) {
        mine = String(mine->toLowerCase());
        theirs = String(theirs->toLowerCase());
    }
    String a = toWChar(mine);
    String b = toWChar(theirs);
    return std::wcscoll(wideText(a), wideText(b));
}

StringPosition StringSearch::findChar(const CString& s, std::uint32_t c, StringPosition start, bool ignoreCase)
{
    return findFirstMatching(s, start, EqualChar(c, ignoreCase), nullptr);
}

StringPosition StringSearch::findText(const CString& s, StringReader& needle, StringPosition start, bool ignoreCase)
{
    std::int32_t known = needle.knownTotal();
    if (known >= 0 && known > charsAfter(s, start)) return StringPosition::notFound();
    StringReader r = s.reader(start);
    needle.rewind();
    std::uint32_t first;
    if (!needle.next(first)) return start;
    std::uint32_t c;
    while (r.next(c)) {
        if (!sameChar(c, first, ignoreCase)) continue;
        // Compare the rest of the needle against a copy of the reader, so that the next
        // candidate needs no decoding again.
        StringReader copy = r;
        needle.rewind();
        needle.next(first);
        bool matched = true;
        std::uint32_t n;
        while (needle.next(n)) {
            std::uint32_t h;
            if (!copy.next(h)) return StringPosition::notFound();
            if (!sameChar(h, n, ignoreCase)) {
                matched = false;
                break;
            }
        }
        if (matched) return r.position();
    }
    return StringPosition::notFound();
}

StringPosition StringSearch::findAny(const CString& s, const TextList& list, StringPosition start, std::int32_t* matchIndex,
                                     bool ignoreCase)
{
    StringPosition best = StringPosition::notFound();
    std::int32_t bestIndex = -1;
    for (std::int32_t i = 0, n = list.size(); i < n; ++i) {
        StringReader needle = list.element(i);
        StringPosition p = findText(s, needle, start, ignoreCase);
        if (p.index != -1 && (bestIndex == -1 || p.index < best.index)) {
            best = p;
            bestIndex = i;
        }
    }
    setMatch(matchIndex, bestIndex);
    return best;
}

StringPosition StringSearch::findAny(const CString& s, const CharSet& set, StringPosition start, std::int32_t* matchIndex,
                                     bool ignoreCase)
{
    return findFirstMatching(s, start, SetMember(set, ignoreCase), matchIndex);
}

StringPosition StringSearch::findFirstMatching(const CString& s, StringPosition start, const CharTest& test,
                                               std::int32_t* matchIndex)
{
    StringReader r = s.reader(start);
    std::uint32_t c;
    while (r.next(c)) {
        std::int32_t k = test.test(c);
        if (k >= 0) {
            setMatch(matchIndex, k);
            return r.position();
        }
    }
    setMatch(matchIndex, -1);
    return StringPosition::notFound();
}

StringPosition StringSearch::findLastMatching(const CString& s, StringPosition from, const CharTest& test,
                                              std::int32_t* matchIndex)
{
    const std::int32_t n = s.length();
    bool noLimit = from.index == -1 || from.index >= n || from.offset < 0;
    if (s.canMoveBack()) {
        StringPosition begin = noLimit ? StringPosition{n, s.byteLength()} : s.movePosition(from, 1);
        StringReader r = s.reader(begin, false);
        std::uint32_t c;
        while (r.next(c)) {
            std::int32_t k = test.test(c);
            if (k >= 0) {
                setMatch(matchIndex, k);
                return r.position();
            }
        }
        setMatch(matchIndex, -1);
        return StringPosition::notFound();
    }
    // Without backward decoding: walk forward and keep the last match up to the limit.
    StringPosition last = StringPosition::notFound();
    std::int32_t lastIndex = -1;
    StringReader r = s.reader();
    std::uint32_t c;
    while (r.next(c)) {
        StringPosition p = r.position();
        if (!noLimit && p.index > from.index) break;
        std::int32_t k = test.test(c);
        if (k >= 0) {
            last = p;
            lastIndex = k;
        }
    }
    setMatch(matchIndex, lastIndex);
    return last;
}

StringPosition StringSearch::findLastText(const CString& s, StringReader& needle, StringPosition from, bool ignoreCase)
{
    const std::int32_t n = s.length();
    std::int32_t latest = n - needle.total();
    if (from.index != -1 && from.index < latest) latest = from.index;
    if (latest < 0) return StringPosition::notFound();
    if (latest == n) return {n, s.byteLength()};
    StringPosition previous = StringPosition::notFound();
    StringPosition at = StringPosition::start();
    for (;;) {
        StringPosition p = findText(s, needle, at, ignoreCase);
        if (p.index == -1 || p.index > latest) return previous;
        if (p.index == latest) return p;
        previous = p;
        at = s.movePosition(p, 1);
    }
}

StringPosition StringSearch::findLastChar(const CString& s, std::uint32_t c, StringPosition from, bool ignoreCase)
{
    return findLastMatching(s, from, EqualChar(c, ignoreCase), nullptr);
}

StringPosition StringSearch::findLastAny(const CString& s, const TextList& list, StringPosition from,
                                         std::int32_t* matchIndex, bool ignoreCase)
{
    StringPosition best = StringPosition::notFound();
    std::int32_t bestIndex = -1;
    for (std::int32_t i = 0, n = list.size(); i < n; ++i) {
        StringReader needle = list.element(i);
        StringPosition p = findLastText(s, needle, from, ignoreCase);
        if (p.index != -1 && (bestIndex == -1 || p.index > best.index)) {
            best = p;
            bestIndex = i;
        }
    }
    setMatch(matchIndex, bestIndex);
    return best;
}

StringPosition StringSearch::findLastAny(const CString& s, const CharSet& set, StringPosition from,
                                         std::int32_t* matchIndex, bool ignoreCase)
{
    return findLastMatching(s, from, SetMember(set, ignoreCase), matchIndex);
}

std::int32_t StringSearch::countText(const CString& s, StringReader& needle, bool ignoreCase)
{
    // An empty needle would match everywhere without moving on: it counts nothing.
    const std::int32_t m = needle.total();
    if (m == 0) return 0;
    std::int32_t count = 0;
    StringPosition p = findText(s, needle, StringPosition::start(), ignoreCase);
    while (p.index != -1) {
        ++count;
        p = findText(s, needle, s.movePosition(p, m), ignoreCase);
    }
    return count;
}

std::int32_t StringSearch::countChar(const CString& s, std::uint32_t c, bool ignoreCase)
{
    EqualChar test(c, ignoreCase);
    std::int32_t count = 0;
    StringReader r = s.reader();
    std::uint32_t x;
    while (r.next(x))
        if (test.test(x) >= 0) ++count;
    return count;
}

std::int32_t StringSearch::countAny(const CString& s, const TextList& list, bool ignoreCase)
{
    // Empty elements would match everywhere without moving on: they take no part.
    NonEmptyTextList needles(list);
    std::int32_t count = 0;
    std::int32_t k = -1;
    StringPosition p = findAny(s, needles, StringPosition::start(), &k, ignoreCase);
    while (p.index != -1) {
        ++count;
        p = findAny(s, needles, s.movePosition(p, needles.element(k).total()), &k, ignoreCase);
    }
    return count;
}

std::int32_t StringSearch::countAny(const CString& s, const CharSet& set, bool ignoreCase)
{
    std::int32_t count = 0;
    StringReader r = s.reader();
    std::uint32_t x;
    while (r.next(x))
        if (set.indexOf(x, ignoreCase) >= 0) ++count;
    return count;
}

} // namespace tavu

namespace tavu {

NonEmptyTextList::NonEmptyTextList(const TextList& list) : list_(list)
{
    for (std::int32_t i = 0, n = list.size(); i < n; ++i)
        if (list.element(i).total() > 0) indexes_.push_back(i);
}

} // namespace tavu

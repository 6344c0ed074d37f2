#include "regex/CRegEx.h"

#include "regex/CMatch.h"

#include "tavu/utfConversion.h"

#include "pcre.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace regex::pcre {

namespace {

bool isHighSurrogate(wchar_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(wchar_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

} // namespace

CRegEx::~CRegEx()
{
    releaseResults();
    freeCompiled();
}

void CRegEx::release()
{
    delete this;
}

void CRegEx::freeCompiled()
{
    if (compiled_) {
        ::pcre_free(compiled_);
        compiled_ = nullptr;
    }
}

void CRegEx::releaseResults()
{
    for (IMatch* m : results_) m->release();
    results_.clear();
    resultIndex_ = 0;
}

bool CRegEx::compile(std::wstring pattern, std::int32_t options)
{
    return compileUtf8(tavu::wstringToUtf8(std::move(pattern)), options);
}

// A narrow pattern is UTF-8 text, like a narrow subject.
bool CRegEx::compile(std::string pattern, std::int32_t options)
{
    return compileUtf8(pattern, options);
}

bool CRegEx::compileUtf8(const std::string& pattern, std::int32_t options)
{
    freeCompiled();
    captureCount_ = 0;
    const int flags = static_cast<int>((static_cast<std::uint32_t>(options) | RequiredOptions) & ~DroppedOptions);
    int error = 0;
    const char* message = nullptr;
    int offset = 0;
    compiled_ = ::pcre_compile2(pattern.c_str(), flags, &error, &message, &offset, nullptr);
    errorCode_ = error;
    if (!compiled_) return false;
    int count = 0;
    if (::pcre_fullinfo(compiled_, nullptr, PCRE_INFO_CAPTURECOUNT, &count) == 0) captureCount_ = count;
    return true;
}

void CRegEx::startSubject()
{
    releaseResults();
    searchOffset_ = 0;
    anchorByte_ = 0;
    anchorUnit_ = 0;
    // The engine takes the length as an int.
    subjectCheck_ = utf8Subject_.size() > static_cast<std::size_t>(INT_MAX) ? SubjectCheck::Invalid
                                                                            : SubjectCheck::Pending;
}

bool CRegEx::match(std::string subject)
{
    utf8Subject_ = std::move(subject);
    wideSubject_ = tavu::utf8ToWstring(utf8Subject_);
    narrow_ = true;
    startSubject();
    return next();
}

bool CRegEx::match(std::wstring subject)
{
    wideSubject_ = std::move(subject);
    utf8Subject_ = tavu::wstringToUtf8(wideSubject_);
    narrow_ = false;
    startSubject();
    return next();
}

bool CRegEx::match(std::string subject, std::vector<IMatch*>& results)
{
    for (IMatch* m : results) m->release();
    results.clear();
    if (!match(std::move(subject))) return false;
    results = getAll();
    return true;
}

bool CRegEx::match(std::wstring subject, std::vector<IMatch*>& results)
{
    for (IMatch* m : results) m->release();
    results.clear();
    if (!match(std::move(subject))) return false;
    results = getAll();
    return true;
}

bool CRegEx::next()
{
    if (resultIndex_ < static_cast<std::int32_t>(results_.size())) return true;
    releaseResults();
    if (!compiled_ || subjectCheck_ == SubjectCheck::Invalid || searchOffset_ < 0) return false;

    int vector[OutputVectorSize] = {};
    const int flags = subjectCheck_ == SubjectCheck::Valid ? PCRE_NO_UTF8_CHECK : 0;
    const int rc = ::pcre_exec(compiled_, nullptr, utf8Subject_.data(), static_cast<int>(utf8Subject_.size()),
                               searchOffset_, flags, vector, OutputVectorSize);
    if (rc == PCRE_ERROR_BADUTF8 || rc == PCRE_ERROR_SHORTUTF8) {
        subjectCheck_ = SubjectCheck::Invalid;
        return false;
    }
    if (rc >= 0 || rc == PCRE_ERROR_NOMATCH) subjectCheck_ = SubjectCheck::Valid;
    if (rc < 0) return false;

    // The count comes from the engine, not from the pairs' values: an empty match at offset 0
    // is the pair (0, 0). Groups the pattern has beyond the last one set come back as -1.
    const int pairs = rc == 0 ? MaxPairs : std::min(captureCount_ + 1, MaxPairs);
    storeMatch(vector, pairs);

    // Only the whole match decides where the next search starts. An empty match would be
    // found again at the same place, so the search moves on by one character.
    const std::int32_t end = std::max(searchOffset_, vector[1]);
    if (vector[1] <= vector[0] || end == searchOffset_)
        searchOffset_ = nextCharacterStart(end);
    else
        searchOffset_ = end;
    return !results_.empty();
}

void CRegEx::storeMatch(const int* vector, int pairs)
{
    for (int g = 0; g < pairs; ++g) {
        const int start = vector[2 * g];
        const int end = std::max(vector[2 * g + 1], start);
        if (start < 0 || vector[2 * g + 1] < 0) {
            results_.push_back(new CMatch(g, std::wstring(), -1, 0));
            continue;
        }
        if (narrow_) {
            std::wstring text = tavu::utf8ToWstring(utf8Subject_.substr(static_cast<std::size_t>(start),
                                                                        static_cast<std::size_t>(end - start)));
            results_.push_back(new CMatch(g, std::move(text), start, end - start));
            continue;
        }
        const std::int32_t first = utf16Index(start);
        if (g == 0 && first >= 0) {
            anchorByte_ = start;
            anchorUnit_ = first;
        }
        const std::int32_t last = utf16Index(end);
        if (first < 0 || last < first) {
            results_.push_back(new CMatch(g, std::wstring(), -1, 0));
            continue;
        }
        results_.push_back(new CMatch(g, wideSubject_.substr(static_cast<std::size_t>(first),
                                                             static_cast<std::size_t>(last - first)),
                                      first, last - first));
    }
}

// The answer of tavu::utf8OffsetToUtf16Index for the wide subject: the number of leading
// UTF-16 units whose UTF-8 forms fill exactly `byteOffset` bytes (a surrogate pair is one
// character of four bytes; a lone surrogate has no UTF-8 form), -1 when no prefix does. It
// walks on from the last match start instead of from the front, so that a walk over all the
// matches of a subject costs one pass over it.
std::int32_t CRegEx::utf16Index(std::int32_t byteOffset)
{
    if (byteOffset == 0) return 0;
    if (byteOffset < anchorByte_) {
        anchorByte_ = 0;
        anchorUnit_ = 0;
    }
    std::int64_t bytes = anchorByte_;
    std::size_t unit = static_cast<std::size_t>(anchorUnit_);
    const std::size_t units = wideSubject_.size();
    while (bytes < byteOffset && unit < units) {
        const wchar_t u = wideSubject_[unit];
        if (isHighSurrogate(u) && unit + 1 < units && isLowSurrogate(wideSubject_[unit + 1])) {
            bytes += 4;
            unit += 2;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            unit += 1;
        } else {
            bytes += u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
            unit += 1;
        }
    }
    return bytes == byteOffset ? static_cast<std::int32_t>(unit) : -1;
}

// The start of the UTF-8 character behind the one at `byteOffset`; -1, which ends the walk,
// when the offset is at the end of the subject.
std::int32_t CRegEx::nextCharacterStart(std::int32_t byteOffset) const
{
    const auto size = static_cast<std::int32_t>(utf8Subject_.size());
    if (byteOffset >= size) return -1;
    std::int32_t p = byteOffset + 1;
    while (p < size && (static_cast<unsigned char>(utf8Subject_[static_cast<std::size_t>(p)]) & 0xC0) == 0x80) ++p;
    return p;
}

IMatch* CRegEx::getNext()
{
    if (resultIndex_ >= static_cast<std::int32_t>(results_.size())) return nullptr;
    return results_[static_cast<std::size_t>(resultIndex_++)]->clone();
}

std::vector<IMatch*> CRegEx::getAll()
{
    std::vector<IMatch*> all;
    while (next()) all.push_back(getNext());
    return all;
}

} // namespace regex::pcre

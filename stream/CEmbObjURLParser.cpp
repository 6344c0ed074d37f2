#include "stream/CEmbObjURLParser.h"

#include "orbx/IString.h"
#include "stream/MatchGroups.h"
#include "stream/UrlGrammar.h"

#include <limits>

namespace orbx {

namespace {

constexpr std::uint64_t kMaxNumber = std::numeric_limits<std::int64_t>::max();

bool parseNumber(const std::string& digits, std::int64_t& out)
{
    std::uint64_t value;
    if (!ParseDecimalField(digits, kMaxNumber, value))
        return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

} // namespace

CEmbObjURLParser::CEmbObjURLParser()
{
    CompileUrlPattern(whole_, "^embobj:(.*)#([^#]*)$");
    CompileUrlPattern(fragmentKind_, "^(flat|fs)(.*)$");
    CompileUrlPattern(filesystem_, "^@(\\d+):(.*)$");
    // No "$": what follows the slices is accepted and ignored.
    CompileUrlPattern(firstSlice_, "^:slice\\((\\d+),(\\d+)\\)");
    // \G holds each further slice to the end of the one before, so the walk over the
    // matches stops at the first text that is not a slice.
    CompileUrlPattern(chainedSlices_, "\\Gslice\\((\\d+),(\\d+)\\)");
}

bool CEmbObjURLParser::Parse(const char* url)
{
    kind_ = NotRecognised;
    slices_.clear();
    container_.clear();
    path_.clear();

    MatchGroups whole;
    if (!url || !whole.match(whole_, url))
        return false;
    container_ = whole.text(1);
    fragment_ = whole.text(2);

    MatchGroups fragment;
    if (!fragment.match(fragmentKind_, fragment_))
        return false;
    const std::string scheme = fragment.text(1);
    const bool ok = scheme.size() == 2 ? parseFilesystem(fragment.text(2)) : parseSlices(fragment.text(2));
    if (!ok) {
        kind_ = NotRecognised;
        slices_.clear();
    }
    return kind_ == Flat || kind_ == Filesystem;
}

bool CEmbObjURLParser::ParseURL(IString* url)
{
    return url && Parse(url->GetA());
}

bool CEmbObjURLParser::parseFilesystem(const std::string& rest)
{
    MatchGroups groups;
    if (!groups.match(filesystem_, rest))
        return true;  // not a file-system fragment: the kind stays unrecognised
    std::int64_t number;
    if (!parseNumber(groups.text(1), number))
        return false;
    filesystemNumber_ = number;
    path_ = groups.text(2);
    kind_ = Filesystem;
    return true;
}

bool CEmbObjURLParser::parseSlices(const std::string& rest)
{
    kind_ = Flat;
    MatchGroups first;
    if (first.match(firstSlice_, rest)) {
        if (!appendSlice(first.text(1), first.text(2)))
            return false;
        MatchGroups chain;
        const std::string after = rest.substr(first.text(0).size());
        if (chain.match(chainedSlices_, after)) {
            // Three elements per match: the slice, its start and its length.
            for (std::size_t i = 0; i + 2 < chain.size(); i += 3)
                if (!appendSlice(chain.text(i + 1), chain.text(i + 2)))
                    return false;
        }
    }
    if (slices_.empty())
        kind_ = NotRecognised;
    return true;
}

bool CEmbObjURLParser::appendSlice(const std::string& start, const std::string& length)
{
    Slice slice;
    if (!parseNumber(start, slice.start) || !parseNumber(length, slice.length))
        return false;
    slices_.push_back(slice);
    return true;
}

} // namespace orbx

#include "disc/DiscId.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscType.h"
#include "orbx/ITrack.h"

#include <cctype>
#include <cstdio>

namespace orbx {

namespace {

constexpr std::int32_t kDiscTypeInfoKind = 2;
// How far the end of the disc may lie from the end in the text: the lead-out of a session
// written again can move by up to one pregap.
constexpr std::int64_t kEndTolerance = 150;

// Tokens as strtok would cut them: runs of separators count as one and leading separators
// are skipped. The first token ends at ':', the others at '.'.
std::vector<std::string_view> tokensOf(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    auto next = [&](char separator) {
        while (at < text.size() && text[at] == separator)
            ++at;
        if (at >= text.size())
            return false;
        std::size_t stop = text.find(separator, at);
        if (stop == std::string_view::npos)
            stop = text.size();
        tokens.push_back(text.substr(at, stop - at));
        at = stop < text.size() ? stop + 1 : stop;
        return true;
    };
    if (!next(':'))
        return tokens;
    while (next('.')) {
    }
    return tokens;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// A number as "%x" reads one: leading blanks, a sign, an optional 0x, then at least one hex
// digit; what follows the digits is ignored. The value wraps to 32 bits.
bool hexOf(std::string_view token, std::uint32_t* value)
{
    std::size_t i = 0;
    while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        negative = token[i++] == '-';
    if (i + 2 < token.size() && token[i] == '0' && (token[i + 1] | 0x20) == 'x' &&
        std::isxdigit(static_cast<unsigned char>(token[i + 2])))
        i += 2;
    std::uint32_t v = 0;
    std::size_t digits = 0;
    for (; i < token.size(); ++i, ++digits) {
        const char c = token[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            d = static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
        else
            break;
        v = v * 16 + d;
    }
    if (digits == 0)
        return false;
    *value = negative ? 0u - v : v;
    return true;
}

void appendHex(std::string& out, std::int64_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%x", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    out += digits;
}

} // namespace

void DiscId::Build(ICDR* disc)
{
    const std::int32_t count = disc->GetTrackCount();
    tracks.assign(static_cast<std::size_t>(count > 0 ? count : 0), Track{});
    for (std::int32_t i = 0; i < count; ++i) {
        Ref<ITrack> track = Ref<ITrack>::adopt(disc->GetTrack(i));
        if (track)
            tracks[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(track->GetStart()), track->IsData()};
    }
    typeName = "UNKNOWN";
    Ref<IDiscType> type = Ref<IDiscType>::adopt(
        static_cast<IDiscType*>(disc->GetDiscInfo(kDiscTypeInfoKind, iid::DiscType)));
    if (type) {
        Ref<IString> name = Ref<IString>::adopt(type->GetTypeName());
        if (name && name->GetA())
            typeName = name->GetA();
    }
    finalized = disc->IsFinalized();
    end = static_cast<std::int32_t>(disc->GetLastSessionEnd());
}

const std::string& DiscId::Write()
{
    text = "discid:" + typeName;
    appendHex(text, static_cast<std::int64_t>(tracks.size()));
    for (const Track& t : tracks) {
        appendHex(text, t.start);
        text += t.data ? ".D" : ".A";
    }
    appendHex(text, end);
    text += finalized ? ".F" : ".W";
    return text;
}

bool DiscId::Parse(std::string_view from)
{
    const std::vector<std::string_view> tokens = tokensOf(from);
    std::size_t at = 0;
    if (tokens.size() < 3 || !equalsIgnoringCase(tokens[at++], "discid"))
        return false;
    typeName = std::string(tokens[at++]);
    std::uint32_t count = 0;
    if (!hexOf(tokens[at++], &count))
        return false;
    // Two tokens per track, then the end and the state: a count the text cannot hold is
    // refused before the list is sized by it.
    if (static_cast<std::uint64_t>(count) * 2 + 2 > tokens.size() - at)
        return false;
    tracks.assign(count, Track{});
    for (Track& t : tracks) {
        std::uint32_t start = 0;
        if (!hexOf(tokens[at++], &start))
            return false;
        t.start = static_cast<std::int32_t>(start);
        const std::string_view kind = tokens[at++];
        if (equalsIgnoringCase(kind, "D"))
            t.data = true;
        else if (equalsIgnoringCase(kind, "A"))
            t.data = false;
        else
            return false;
    }
    std::uint32_t last = 0;
    if (!hexOf(tokens[at++], &last))
        return false;
    end = static_cast<std::int32_t>(last);
    const std::string_view state = tokens[at++];
    if (equalsIgnoringCase(state, "F"))
        finalized = true;
    else if (equalsIgnoringCase(state, "W"))
        finalized = false;
    else
        return false;
    text = std::string(from);
    return true;
}

bool DiscId::Matches(std::string_view other) const
{
    DiscId parsed;
    if (!parsed.Parse(other))
        return false;
    const std::int64_t apart = static_cast<std::int64_t>(parsed.end) - end;
    return parsed.typeName == typeName && parsed.tracks == tracks && apart <= kEndTolerance &&
           apart >= -kEndTolerance && parsed.finalized == finalized;
}

} // namespace orbx

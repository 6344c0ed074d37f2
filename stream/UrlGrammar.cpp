#include "stream/UrlGrammar.h"

#include "regex/IRegEx.h"

#include <stdexcept>

namespace orbx {

namespace {

struct SectorMode {
    const char* name;
    std::int32_t sectorType;
    std::uint32_t sectorSize;
};

constexpr SectorMode kModes[] = {
    {"mode1", 8, 2048},       {"mode2", 13, 2336}, {"mode2form1", 10, 2048},
    {"mode2form2", 12, 2328}, {"audio", -3, 2352}, {"raw", 0, 2352},
};

bool equalFolded(const std::string& text, const char* lower)
{
    std::size_t i = 0;
    for (; i < text.size() && lower[i]; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return i == text.size() && !lower[i];
}

const SectorMode* findMode(const std::string& name)
{
    for (const SectorMode& m : kModes)
        if (equalFolded(name, m.name))
            return &m;
    return nullptr;
}

// The wrapper's option for case-insensitive matching.
constexpr std::int32_t kCaseless = 1;

} // namespace

std::int32_t SectorTypeFromModeName(const std::string& name)
{
    const SectorMode* m = findMode(name);
    return m ? m->sectorType : -1;
}

std::uint32_t SectorSizeFromModeName(const std::string& name)
{
    const SectorMode* m = findMode(name);
    return m ? m->sectorSize : 0;
}

void CompileUrlPattern(regex::IRegEx& pattern, const char* text)
{
    if (!pattern.compile(std::string(text), kCaseless))
        throw std::logic_error(std::string("URL pattern does not compile: ") + text);
}

bool ParseDecimalField(const std::string& digits, std::uint64_t max, std::uint64_t& out)
{
    if (digits.empty())
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        // The pattern's \d also takes digits of other scripts; only ASCII ones count here.
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c - '0');
        if (value > (max - d) / 10)
            return false;
        value = value * 10 + d;
    }
    out = value;
    return true;
}

} // namespace orbx

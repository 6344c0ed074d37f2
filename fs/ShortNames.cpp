#include "fs/ShortNames.h"

#include "fs/NamePipeline.h"
#include "tavu/UnicodeTables.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace orbx::shortnames {

namespace {

constexpr std::uint64_t kHashModulus = 0x1000F00E00D21ull;
constexpr std::uint64_t kHashStart = 0x331D01712F7ull;
constexpr std::uint64_t kLongDigitsModulus = 0x331D01712D3ull;  // below 38^8
constexpr std::uint64_t kIsoDigitsModulus = 1874161;           // 37^4
constexpr char kIsoAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
constexpr char kLongAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
constexpr std::uint8_t kSpaceSeparator = 0x61;  // general category Zs

// The mix values: one is chosen by the name's length. The first five and the last are
// fixed by names already on discs; the others are a fixed sequence of our own.
constexpr std::array<std::uint16_t, 251> makeMixTable()
{
    std::array<std::uint16_t, 251> t{};
    t[0] = 47713; t[1] = 2418; t[2] = 303; t[3] = 33109; t[4] = 48856;
    std::uint32_t x = 0x2545F491u;
    for (std::size_t i = 5; i < 250; ++i) {
        x ^= x << 13; x ^= x >> 17; x ^= x << 5;
        t[i] = std::uint16_t(x >> 8);
    }
    t[250] = 31607;
    return t;
}
constexpr std::array<std::uint16_t, 251> kMix = makeMixTable();

bool isInvalidLongUnit(wchar_t c)
{
    return c < 0x20 || std::wcschr(L"*\\:;?/<>|", c) != nullptr;
}

bool isDCharacter(wchar_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Position of the extension's dot: the last '.', unless it is the first character.
std::size_t extensionStart(const wchar_t* name, std::size_t n)
{
    for (std::size_t k = n; k-- > 1;)
        if (name[k] == L'.')
            return k;
    return n;
}

// Appends units with invalid ones replaced by '_'; a replacement that would follow a '_'
// already written is dropped, a '_' of the name itself always kept.
void appendCollapsed(std::wstring& out, const wchar_t* from, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        const wchar_t c = from[k];
        if (!isInvalidLongUnit(c))
            out.push_back(c);
        else if (out.empty() || out.back() != L'_')
            out.push_back(L'_');
    }
}

// count, or one less where the count would end between the two units of a surrogate pair:
// a shortened name keeps a character beyond the BMP whole or leaves it out.
std::size_t wholeCharacters(const wchar_t* from, std::size_t available, std::size_t count)
{
    if (count > 0 && count < available && from[count - 1] >= 0xD800 && from[count - 1] <= 0xDBFF &&
        from[count] >= 0xDC00 && from[count] <= 0xDFFF)
        return count - 1;
    return count;
}

void appendReplaced(std::wstring& out, const wchar_t* from, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k)
        out.push_back(isInvalidLongUnit(from[k]) ? L'_' : from[k]);
}

template <class S> void appendDigits(S& out, std::uint64_t value, std::uint64_t base, int digits, const char* alphabet)
{
    std::uint64_t divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= base;
    for (; divisor > 0; divisor /= base)
        out.push_back(typename S::value_type(alphabet[(value / divisor) % base]));
}

// Short-name characters of units, with '.' at the first position and space separators
// skipped and a fallback '_' not doubled.
void appendIsoPart(std::string& out, const wchar_t* from, std::size_t count, bool skipLeadingDot)
{
    const auto& tables = tavu::unicodeTables();
    for (std::size_t k = 0; k < count; ++k) {
        const wchar_t c = from[k];
        if (k == 0 && skipLeadingDot && c == L'.')
            continue;
        if (tables.getCategory(std::int32_t(c)) == kSpaceSeparator)
            continue;
        const char mapped = ShortNameCharacter(c);
        const bool stood = isDCharacter(c) || (c >= 'a' && c <= 'z');
        if (mapped == '_' && !stood && !out.empty() && out.back() == '_')
            continue;
        out.push_back(mapped);
    }
}

} // namespace

std::uint64_t NameHash(const wchar_t* name, std::size_t n)
{
    const std::uint64_t mixIndex = (std::uint64_t(std::int64_t(n)) * kHashModulus + 0x101121A6970FFCD7ull) % 251;
    const std::uint64_t mix = kMix[mixIndex];
    const auto& tables = tavu::unicodeTables();
    std::uint64_t h = kHashStart;
    for (std::size_t k = 0; k < n; ++k) {
        h *= 65521;
        std::uint32_t c = std::uint16_t(name[k]);
        if (c < std::uint32_t(tables.codePointLimit()))
            c = tables.toUpper(c);
        h = (h + (mix ^ c)) % kHashModulus;
    }
    return h;
}

char ShortNameCharacter(wchar_t c)
{
    if (isDCharacter(c))
        return char(c);
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    return names::isoFoldCharacter(std::uint8_t(c & 0xFF));
}

std::string IsoShortName(const wchar_t* name, std::size_t n, bool isDirectory)
{
    std::string out;
    if (!name || n == 0)
        return out;
    const std::size_t dot = extensionStart(name, n);
    const std::size_t fullExtension = n - dot;  // with its dot; 0 without one
    const std::size_t e = isDirectory || fullExtension == 0 ? 0 : std::min<std::size_t>(fullExtension, 4);
    const std::size_t b = n - e;

    bool valid = b < 9 && e < 5;
    for (std::size_t k = 0; valid && k < b; ++k)
        valid = isDCharacter(name[k]);
    for (std::size_t k = b + 1; valid && e > 0 && k < n; ++k)
        valid = isDCharacter(name[k]);
    if (valid) {
        for (std::size_t k = 0; k < n; ++k)
            out.push_back(e > 0 && k == b ? '.' : ShortNameCharacter(name[k]));
        return out;
    }

    appendIsoPart(out, name, std::min<std::size_t>(b, 4), true);
    if (out.empty())
        out.push_back('_');
    appendDigits(out, NameHash(name, n) % kIsoDigitsModulus, 37, 4, kIsoAlphabet);
    if (e > 0) {
        out.push_back('.');
        appendIsoPart(out, name + dot + 1, std::min<std::size_t>(fullExtension - 1, 3), false);
    }
    return out;
}

std::wstring JolietShortName(const wchar_t* name, std::size_t n)
{
    std::wstring out;
    if (!name || n == 0)
        return out;
    const std::size_t dot = extensionStart(name, n);
    const std::size_t e = n - dot;
    // At most 55 extension units, so that base, '-', digits and extension never pass 64.
    const std::size_t kept = std::min<std::size_t>(e, 55);
    bool valid = n <= 64;
    for (std::size_t k = 0; valid && k < n - e; ++k)
        valid = !isInvalidLongUnit(name[k]);
    if (valid) {
        appendReplaced(out, name, n);
        return out;
    }
    appendCollapsed(out, name, std::min<std::size_t>(n - e, 55 - kept));
    out.push_back(L'-');
    appendDigits(out, NameHash(name, n) % kLongDigitsModulus, 38, 8, kLongAlphabet);
    appendCollapsed(out, name + dot, kept);
    return out;
}

std::wstring UdfShortName(const wchar_t* name, std::size_t n, int width, std::uint32_t counter)
{
    std::wstring out;
    if (!name || n == 0)
        return out;
    const std::size_t wholeLimit = width == 16 ? 127 : 254;
    const std::size_t extensionLimit = width == 16 ? 123 : 246;
    const std::size_t dot = extensionStart(name, n);
    const std::size_t e = n - dot;
    bool shorten = n > wholeLimit;
    for (std::size_t k = 0; !shorten && k < n - e; ++k)
        shorten = isInvalidLongUnit(name[k]);
    if (counter < 1 && !shorten) {
        appendReplaced(out, name, n);
        return out;
    }
    // The extension keeps room for '-' and the eight digits, so the result never passes the
    // whole limit.
    const std::size_t kept = wholeCharacters(name + dot, e, std::min({e, extensionLimit, wholeLimit - 9}));
    appendCollapsed(out, name, wholeCharacters(name, n - e, std::min(n - e, wholeLimit - kept - 9)));
    out.push_back(L'-');
    appendDigits(out, NameHash(name, n) % kLongDigitsModulus + counter, 38, 8, kLongAlphabet);
    appendCollapsed(out, name + dot, kept);
    return out;
}

} // namespace orbx::shortnames

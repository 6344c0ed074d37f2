#include "tavu/numberConv.h"

#include "tavu/CException.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CParseError.h"
#include "tavu/CStringFormat.h"
#include "tavu/StringReader.h"
#include "tavu/stringConv.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>
#include <type_traits>

namespace tavu {

namespace {

constexpr std::int32_t MinBase = 2;
constexpr std::int32_t MaxBase = 36;
// Room for the decimal text of any 32-bit value and of any double in "%g" form.
constexpr int IntTextCapacity = 16;
constexpr std::size_t DoubleTextCapacity = 32;

const char* const IntegerError = "Error parsing integer.";
const char* const DoubleError = "Error parsing floating point value.";

std::int32_t digitValue(std::uint32_t c)
{
    if (c >= '0' && c <= '9') return static_cast<std::int32_t>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<std::int32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') return static_cast<std::int32_t>(c - 'A' + 10);
    return MaxBase;
}

// The whole text as an integer of U's width; see the header for what is accepted.
template <class U> U parseInteger(const String& text, std::int32_t base, bool isSigned, const char* method)
{
    static_assert(std::is_unsigned_v<U>);
    if (base < MinBase || base > MaxBase) throw CInvalidArgError(String("base"), String(method), nullptr, nullptr);

    const std::int32_t length = text.length();
    StringReader reader(text.get());
    std::uint32_t c = 0;
    bool have = reader.next(c);
    bool minus = false;
    std::int32_t consumed = 0;
    if (isSigned && have && (c == '-' || c == '+')) {
        minus = c == '-';
        consumed = 1;
        have = reader.next(c);
    }

    const U ubase = static_cast<U>(base);
    const U limit = std::numeric_limits<U>::max();
    U value = 0;
    std::int32_t digits = 0;
    for (; have; have = reader.next(c)) {
        std::int32_t d = digitValue(c);
        if (d >= base) break;
        U digit = static_cast<U>(d);
        if (value > (limit - digit) / ubase) throw CParseError(String(IntegerError));
        value = value * ubase + digit;
        ++digits;
    }
    if (digits == 0) throw CParseError(String(IntegerError));
    if (consumed + digits != length) throw CParseError(String(IntegerError));
    if (minus) {
        // Down to the signed minimum, whose magnitude is one past the signed maximum.
        const U minMagnitude = (limit >> 1) + 1;
        if (value > minMagnitude) throw CParseError(String(IntegerError));
        value = static_cast<U>(0) - value;
    }
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the run of decimal digits at p.
std::size_t digitRun(const std::string& s, std::size_t p)
{
    std::size_t start = p;
    while (p < s.size() && isDigit(s[p])) ++p;
    return p - start;
}

} // namespace

std::int32_t parseInt32(const String& text, std::int32_t base)
{
    return static_cast<std::int32_t>(parseInteger<std::uint32_t>(text, base, true, "parseInt32"));
}

std::uint32_t parseUInt32(const String& text, std::int32_t base)
{
    return parseInteger<std::uint32_t>(text, base, false, "parseUInt32");
}

std::int64_t parseInt64(const String& text, std::int32_t base)
{
    return static_cast<std::int64_t>(parseInteger<std::uint64_t>(text, base, true, "parseInt64"));
}

std::uint64_t parseUInt64(const String& text, std::int32_t base)
{
    return parseInteger<std::uint64_t>(text, base, false, "parseUInt64");
}

std::int32_t tryParseInt32(const String& text, std::int32_t fallback, std::int32_t base)
{
    try {
        return parseInt32(text, base);
    } catch (const CException&) {
        return fallback;
    }
}

double parseDouble(const String& text)
{
    // The run-time conversion reads the locale's decimal point, so "." is handed over as
    // that point; the text may use either.
    const char* localePoint = std::localeconv()->decimal_point;
    std::string point = localePoint && *localePoint ? localePoint : ".";

    String narrow = toCodePage(text);
    const char* bytes = narrowText(narrow);
    const std::size_t byteCount = static_cast<std::size_t>(narrow.byteLength());
    if (byteCount > 0 && (bytes[0] == ' ' || bytes[0] == '\t')) throw CParseError(String(DoubleError));

    std::string s;
    s.reserve(byteCount + point.size());
    for (std::size_t i = 0; i < byteCount; ++i) {
        if (bytes[i] == '.' && point != ".") s += point;
        else s += bytes[i];
    }

    // Measure the accepted syntax on the text that will be converted, in its bytes (p) and in
    // the caller's characters (consumed): the code-page form leaves out what the code page
    // cannot hold, so "1", a character beyond it and "5" must not read as 15.
    std::size_t p = 0;
    std::int32_t consumed = 0;
    auto take = [&](std::size_t bytes, std::int32_t characters) {
        p += bytes;
        consumed += characters;
    };
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) take(1, 1);
    std::size_t intDigits = digitRun(s, p);
    take(intDigits, static_cast<std::int32_t>(intDigits));
    std::size_t fracDigits = 0;
    if (s.compare(p, point.size(), point) == 0) {
        take(point.size(), 1);
        fracDigits = digitRun(s, p);
        take(fracDigits, static_cast<std::int32_t>(fracDigits));
    }
    if (intDigits == 0 && fracDigits == 0) throw CParseError(String(DoubleError));
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E' || s[p] == 'd' || s[p] == 'D')) {
        // The run-time conversion knows only e and E; a d exponent must not end the number.
        s[p] = 'e';
        take(1, 1);
        if (p < s.size() && (s[p] == '-' || s[p] == '+')) take(1, 1);
        std::size_t exponentDigits = digitRun(s, p);
        take(exponentDigits, static_cast<std::int32_t>(exponentDigits));
    }
    // An embedded zero character ends the measure early, so it is refused here too.
    if (p != s.size() || consumed != text.length()) throw CParseError(String(DoubleError));

    return std::strtod(s.c_str(), nullptr);
}

String toString(int value)
{
    wchar_t buffer[IntTextCapacity];
    formatWide(buffer, IntTextCapacity, L"%d", value);
    return fromWChar(buffer, -1);
}

String toString(std::int64_t value)
{
    CStringFormat format(String("%d"));
    format.doInt(static_cast<std::uint64_t>(value), true);
    return format.str();
}

String toString(double value)
{
    char narrow[DoubleTextCapacity];
    formatCLocale(narrow, DoubleTextCapacity, "%g", value);
    wchar_t wide[DoubleTextCapacity];
    std::size_t i = 0;
    for (; narrow[i]; ++i) wide[i] = static_cast<unsigned char>(narrow[i]);
    wide[i] = 0;
    return fromWChar(wide, -1);
}

int formatWide(wchar_t* buffer, int capacity, const wchar_t* format, ...)
{
    std::va_list args;
    va_start(args, format);
    int written = formatWideV(buffer, capacity, format, args);
    va_end(args);
    return written;
}

int formatWideV(wchar_t* buffer, int capacity, const wchar_t* format, std::va_list args)
{
    if (!buffer || capacity <= 0) return -1;
    // Depending on the run-time, an overflow answers -1 or the length the whole text needs.
    int written = std::vswprintf(buffer, static_cast<std::size_t>(capacity), format, args);
    if (written < 0 || written >= capacity) {
        buffer[capacity - 1] = 0;
        return -1;
    }
    return written;
}

} // namespace tavu

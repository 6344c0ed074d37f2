// The counted narrow print in the "C" conventions. The run-time's own printf follows the
// process locale (a German locale prints "3,14"), so the fields are formatted here: integers
// by a division loop, floating-point values by std::to_chars, which is defined to print as
// printf does in the "C" locale.
#include "tavu/numberConv.h"

#include "tavu/CInvalidArgError.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace tavu {

namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr int MaxFieldLength = 0x100000;
// Digits before the point of the largest double, with room for sign, point and exponent.
constexpr std::size_t FloatTextReserve = 330;

enum class Length { None, Char, Short, Long, LongLong, LongDouble, Size };

struct Field {
    bool minus = false;
    bool plus = false;
    bool space = false;
    bool hash = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// Writes into the caller's buffer up to its capacity and counts everything.
class Sink {
public:
    Sink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
    void put(char c)
    {
        if (count_ + 1 < capacity_) buffer_[count_] = c;
        ++count_;
    }
    void put(const char* text, std::size_t n)
    {
        if (count_ + 1 < capacity_) {
            std::size_t room = capacity_ - 1 - count_;
            std::memcpy(buffer_ + count_, text, n < room ? n : room);
        }
        count_ += n;
    }
    void fill(char c, std::size_t n)
    {
        if (count_ + 1 < capacity_) {
            std::size_t room = capacity_ - 1 - count_;
            std::memset(buffer_ + count_, c, n < room ? n : room);
        }
        count_ += n;
    }
    std::size_t finish()
    {
        if (capacity_ > 0) buffer_[count_ < capacity_ ? count_ : capacity_ - 1] = 0;
        return count_;
    }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

[[noreturn]] void invalidFormat(const char* format)
{
    throw CInvalidArgError(String("invalid format string in '") + format + "'", String("formatCLocale"), nullptr,
                           nullptr);
}

// Pads the parts of one field (sign and prefix, zeros, body) to the field width.
void emitPadded(Sink& out, const Field& f, const char* prefix, std::size_t prefixLength, std::size_t zeros,
                const char* body, std::size_t bodyLength, bool zeroPad)
{
    std::size_t total = prefixLength + zeros + bodyLength;
    std::size_t pad = static_cast<std::size_t>(f.width) > total ? f.width - total : 0;
    if (!f.minus && !zeroPad) out.fill(' ', pad);
    out.put(prefix, prefixLength);
    if (!f.minus && zeroPad) out.fill('0', pad);
    out.fill('0', zeros);
    out.put(body, bodyLength);
    if (f.minus) out.fill(' ', pad);
}

void emitInteger(Sink& out, const Field& f, unsigned long long magnitude, bool negative)
{
    const char conv = f.conversion;
    const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    std::size_t n = 0;
    for (unsigned long long v = magnitude; v != 0; v /= base) digits[sizeof digits - 1 - n++] = digitSet[v % base];
    const char* body = digits + sizeof digits - n;

    std::size_t precision = f.precision < 0 ? 1 : static_cast<std::size_t>(f.precision);
    std::size_t zeros = precision > n ? precision - n : 0;
    if (conv == 'o' && f.hash && zeros == 0 && (n == 0 || body[0] != '0')) zeros = 1;

    char prefix[2];
    std::size_t prefixLength = 0;
    if (conv == 'd' || conv == 'i') {
        if (negative) prefix[prefixLength++] = '-';
        else if (f.plus) prefix[prefixLength++] = '+';
        else if (f.space) prefix[prefixLength++] = ' ';
    } else if (base == 16 && f.hash && magnitude != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conv;
    }
    emitPadded(out, f, prefix, prefixLength, zeros, body, n, f.zero && !f.minus && f.precision < 0);
}

void upperCase(char* first, char* last)
{
    for (; first != last; ++first)
        if (*first >= 'a' && *first <= 'z') *first = static_cast<char>(*first - 'a' + 'A');
}

// The exponent that "%e" with the given precision prints for a positive finite value.
int decimalExponent(double value, int precision, char* first, char* last)
{
    auto r = std::to_chars(first, last, value, std::chars_format::scientific, precision);
    const char* e = static_cast<const char*>(std::memchr(first, 'e', r.ptr - first));
    return e ? std::atoi(e + 1) : 0;
}

void emitFloat(Sink& out, const Field& f, double value)
{
    const char conv = f.conversion;
    const bool upper = conv == 'E' || conv == 'F' || conv == 'G' || conv == 'A';
    const char lower = static_cast<char>(upper ? conv - 'A' + 'a' : conv);

    char prefix[3];
    std::size_t prefixLength = 0;
    if (std::signbit(value)) prefix[prefixLength++] = '-';
    else if (f.plus) prefix[prefixLength++] = '+';
    else if (f.space) prefix[prefixLength++] = ' ';
    const double magnitude = std::fabs(value);

    // Most fields fit the stack; long precisions take the heap.
    char local[FloatTextReserve + 64];
    std::string heap;
    const std::size_t room = FloatTextReserve + static_cast<std::size_t>(f.precision < 0 ? 0 : f.precision);
    if (room > sizeof local) heap.resize(room);
    char* first = room > sizeof local ? heap.data() : local;
    char* last = first + (room > sizeof local ? room : sizeof local);
    if (!std::isfinite(magnitude)) {
        const char* word = std::isnan(magnitude) ? "nan" : "inf";
        std::memcpy(first, word, 3);
        last = first + 3;
        if (upper) upperCase(first, last);
        emitPadded(out, f, prefix, prefixLength, 0, first, 3, false);
        return;
    }

    const int precision = f.precision < 0 ? (lower == 'a' ? -1 : 6) : f.precision;
    bool needPoint = f.hash;
    std::to_chars_result r{};
    switch (lower) {
    case 'f':
        r = std::to_chars(first, last, magnitude, std::chars_format::fixed, precision);
        break;
    case 'e':
        r = std::to_chars(first, last, magnitude, std::chars_format::scientific, precision);
        break;
    case 'a':
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = upper ? 'X' : 'x';
        r = precision < 0 ? std::to_chars(first, last, magnitude, std::chars_format::hex)
                          : std::to_chars(first, last, magnitude, std::chars_format::hex, precision);
        break;
    default: {
        const int significant = precision == 0 ? 1 : precision;
        if (!f.hash) {
            r = std::to_chars(first, last, magnitude, std::chars_format::general, significant);
            needPoint = false;
            break;
        }
        // "%#g" keeps trailing zeros, which the general form of to_chars drops: choose
        // between the fixed and the exponent form as printf does.
        const int exponent = magnitude == 0 ? 0 : decimalExponent(magnitude, significant - 1, first, last);
        if (significant > exponent && exponent >= -4)
            r = std::to_chars(first, last, magnitude, std::chars_format::fixed, significant - 1 - exponent);
        else
            r = std::to_chars(first, last, magnitude, std::chars_format::scientific, significant - 1);
        break;
    }
    }
    if (r.ec != std::errc()) throw CInvalidArgError(String("value"), String("formatCLocale"), nullptr, nullptr);
    last = r.ptr;

    std::string withPoint;
    if (needPoint && !std::memchr(first, '.', last - first)) {
        // "#" keeps the point even without digits after it: before the exponent, if any.
        char* exponent = static_cast<char*>(std::memchr(first, lower == 'a' ? 'p' : 'e', last - first));
        char* at = exponent ? exponent : last;
        withPoint.assign(first, at);
        withPoint += '.';
        withPoint.append(at, last);
        first = withPoint.data();
        last = first + withPoint.size();
    }
    if (upper) upperCase(first, last);
    emitPadded(out, f, prefix, prefixLength, 0, first, static_cast<std::size_t>(last - first), f.zero && !f.minus);
}

int readNumber(const char*& p, const char* format)
{
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        if (value > MaxFieldLength) invalidFormat(format);
    }
    return value;
}

int starValue(std::va_list& args, const char* format)
{
    int value = va_arg(args, int);
    if (value > MaxFieldLength || value < -MaxFieldLength) invalidFormat(format);
    return value;
}

} // namespace

std::size_t formatCLocaleV(char* buffer, std::size_t capacity, const char* format, std::va_list args)
{
    Sink out(buffer, capacity);
    std::va_list ap;
    va_copy(ap, args);
    const char* p = format;
    try {
        while (*p) {
            const char* percent = std::strchr(p, '%');
            if (!percent) {
                out.put(p, std::strlen(p));
                break;
            }
            out.put(p, static_cast<std::size_t>(percent - p));
            p = percent + 1;
            if (*p == '%') {
                out.put('%');
                ++p;
                continue;
            }

            Field f;
            for (;; ++p) {
                if (*p == '-') f.minus = true;
                else if (*p == '+') f.plus = true;
                else if (*p == ' ') f.space = true;
                else if (*p == '#') f.hash = true;
                else if (*p == '0') f.zero = true;
                else break;
            }
            if (*p == '*') {
                ++p;
                f.width = starValue(ap, format);
                if (f.width < 0) {
                    f.minus = true;
                    f.width = -f.width;
                }
            } else {
                f.width = readNumber(p, format);
            }
            if (*p == '.') {
                ++p;
                if (*p == '*') {
                    ++p;
                    int precision = starValue(ap, format);
                    f.precision = precision < 0 ? -1 : precision;
                } else {
                    f.precision = readNumber(p, format);
                }
            }
            switch (*p) {
            case 'h':
                f.length = p[1] == 'h' ? Length::Char : Length::Short;
                p += p[1] == 'h' ? 2 : 1;
                break;
            case 'l':
                f.length = p[1] == 'l' ? Length::LongLong : Length::Long;
                p += p[1] == 'l' ? 2 : 1;
                break;
            case 'L': f.length = Length::LongDouble; ++p; break;
            case 'j': f.length = Length::LongLong; ++p; break;
            case 'z':
            case 't': f.length = Length::Size; ++p; break;
            case 'I':
                if (p[1] == '6' && p[2] == '4') f.length = Length::LongLong, p += 3;
                else if (p[1] == '3' && p[2] == '2') f.length = Length::None, p += 3;
                else f.length = Length::Size, ++p;
                break;
            default: break;
            }
            f.conversion = *p;
            if (*p) ++p;

            switch (f.conversion) {
            case 'd':
            case 'i': {
                long long v;
                switch (f.length) {
                case Length::Char: v = static_cast<signed char>(va_arg(ap, int)); break;
                case Length::Short: v = static_cast<short>(va_arg(ap, int)); break;
                case Length::Long: v = va_arg(ap, long); break;
                case Length::LongLong: v = va_arg(ap, long long); break;
                case Length::Size: v = va_arg(ap, std::ptrdiff_t); break;
                default: v = va_arg(ap, int); break;
                }
                unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : v;
                emitInteger(out, f, magnitude, v < 0);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                unsigned long long v;
                switch (f.length) {
                case Length::Char: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
                case Length::Short: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
                case Length::Long: v = va_arg(ap, unsigned long); break;
                case Length::LongLong: v = va_arg(ap, unsigned long long); break;
                case Length::Size: v = va_arg(ap, std::size_t); break;
                default: v = va_arg(ap, unsigned); break;
                }
                emitInteger(out, f, v, false);
                break;
            }
            case 'c': {
                if (f.length == Length::Long) invalidFormat(format);
                char c = static_cast<char>(va_arg(ap, int));
                emitPadded(out, f, nullptr, 0, 0, &c, 1, f.zero && !f.minus);
                break;
            }
            case 's': {
                if (f.length == Length::Long) invalidFormat(format);
                const char* text = va_arg(ap, const char*);
                if (!text) text = "(null)";
                std::size_t n = f.precision < 0 ? std::strlen(text) : strnlen(text, f.precision);
                emitPadded(out, f, nullptr, 0, 0, text, n, f.zero && !f.minus);
                break;
            }
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                double v = f.length == Length::LongDouble ? static_cast<double>(va_arg(ap, long double))
                                                          : va_arg(ap, double);
                emitFloat(out, f, v);
                break;
            }
            default:
                invalidFormat(format);
            }
        }
    } catch (...) {
        va_end(ap);
        out.finish();
        throw;
    }
    va_end(ap);
    return out.finish();
}

void formatCLocale(char* buffer, std::size_t capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    try {
        formatCLocaleV(buffer, capacity, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

} // namespace tavu

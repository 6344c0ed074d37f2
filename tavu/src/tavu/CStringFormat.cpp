#include "tavu/CStringFormat.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace tavu {

namespace {

// Widths and precisions beyond this are refused rather than allocated.
constexpr std::int32_t MaxFieldLength = 0x100000;
// Room that the run-time conversions of one field need beyond width and precision.
constexpr std::size_t DoubleIntegerDigits = 308;
constexpr std::size_t DefaultPrecisionRoom = 20;
constexpr std::size_t FieldSlack = 22;
constexpr std::size_t ExponentSlack = 21;
constexpr std::size_t CharSlack = 21;
constexpr std::uint32_t LastPlainChar = 127;

const char* const InvalidFormat = "invalid format string in '";
const char* const TooManyFlags = "too many field flags specified in '";
const char* const Mismatch = "argument does not match the field's format specification for '";
const char* const WidthExpected = "expected integer value (field width) in '";
const char* const PrecisionExpected = "expected integer value (field precision) in '";
const char* const FieldTooLong = "field width or precision too large in '";

const char* const MethodNext = "CStringFormat::goToNextFormatField";
const char* const MethodInt = "CStringFormat::doInt";
const char* const MethodDouble = "CStringFormat::doDouble";
const char* const MethodChar = "CStringFormat::doChar";
const char* const MethodString = "CStringFormat::doString";

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::size_t printTo(char* buffer, std::size_t capacity, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::size_t n;
    try {
        n = formatCLocaleV(buffer, capacity, format, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return n < capacity ? n : capacity - 1;
}

} // namespace

CStringFormat::CStringFormat(const String& format)
    : format_(format), wideFormat_(toWChar(format))
{
    text_ = wideText(wideFormat_);
    textLength_ = static_cast<std::size_t>(wideFormat_.byteLength()) / sizeof(wchar_t);
    goToNextFormatField();
}

void CStringFormat::fail(const char* description, const char* method) const
{
    throw CInvalidArgError(String(description) + format_ + "'", String(method), nullptr, nullptr);
}

void CStringFormat::goToNextFormatField()
{
    if (isDone()) return;
    field_ = Field();

    std::size_t p = position_;
    const wchar_t* percent;
    for (;;) {
        percent = std::find(text_ + p, text_ + textLength_, L'%');
        std::size_t at = static_cast<std::size_t>(percent - text_);
        if (at + 1 < textLength_ && text_[at + 1] == L'%') {
            result_.append(text_ + p, at - p);
            result_ += L'%';
            p = at + 2;
            continue;
        }
        break;
    }
    std::size_t at = static_cast<std::size_t>(percent - text_);
    result_.append(text_ + p, at - p);
    if (at == textLength_) {
        position_ = Done;
        return;
    }
    // Until the field is complete the position stays short of Done, so that a format error
    // leaves the formatter unfinished rather than done with a cut text.
    position_ = at;

    p = at + 1;
    for (; p < textLength_; ++p) {
        wchar_t c = text_[p];
        bool* flag = c == L'-' ? &field_.minus
                   : c == L'+' ? &field_.plus
                   : c == L'0' ? &field_.zero
                   : c == L' ' ? &field_.space
                   : c == L'#' ? &field_.hash
                               : nullptr;
        if (!flag) break;
        if (field_.conversionLength >= 1 + MaxFlagCharacters) fail(TooManyFlags, MethodNext);
        *flag = true;
        field_.conversionText[field_.conversionLength++] = static_cast<char>(c);
    }

    auto number = [&]() {
        std::int32_t value = 0;
        while (p < textLength_ && isDigit(text_[p])) {
            value = value * 10 + (text_[p++] - L'0');
            if (value > MaxFieldLength) fail(FieldTooLong, MethodNext);
        }
        return value;
    };
    if (p < textLength_ && text_[p] == L'*') {
        field_.widthPending = true;
        ++p;
    } else if (p < textLength_ && isDigit(text_[p])) {
        field_.width = number();
    }
    if (p < textLength_ && text_[p] == L'.') {
        ++p;
        if (p < textLength_ && text_[p] == L'*') {
            field_.precisionPending = true;
            ++p;
        } else {
            field_.precision = number();
        }
    }

    auto peek = [&](std::size_t ahead) { return p + ahead < textLength_ ? text_[p + ahead] : L'\0'; };
    switch (peek(0)) {
    case L'l': p += peek(1) == L'l' ? 2 : 1; break;
    case L'h': p += peek(1) == L'h' ? 2 : 1; break;
    case L'L':
    case L'z':
    case L'j':
    case L't': ++p; break;
    case L'I':
        if (peek(1) != L'6' || peek(2) != L'4') fail(InvalidFormat, MethodNext);
        p += 3;
        break;
    default: break;
    }

    wchar_t letter = peek(0);
    FieldKind kind;
    switch (letter) {
    case L'c':
    case L'C': kind = FieldKind::Char; break;
    case L'd':
    case L'i':
    case L'o':
    case L'x':
    case L'X':
    case L'u': kind = FieldKind::Integer; break;
    case L'e':
    case L'E':
    case L'f':
    case L'g':
    case L'G': kind = FieldKind::Float; break;
    case L's':
    case L'S': kind = FieldKind::String; break;
    default: fail(InvalidFormat, MethodNext);
    }
    field_.kind = kind;
    field_.conversion = letter;
    position_ = p + 1;
}

void CStringFormat::checkNotPending(const char* method) const
{
    if (field_.widthPending) fail(WidthExpected, method);
    if (field_.precisionPending) fail(PrecisionExpected, method);
}

void CStringFormat::setPendingNumber(std::uint64_t value)
{
    // Whatever the push, a value whose bits read as a negative number is width 0.
    const std::uint32_t number = static_cast<std::int64_t>(value) < 0 ? 0 : static_cast<std::uint32_t>(value);
    if (number > static_cast<std::uint32_t>(MaxFieldLength)) fail(FieldTooLong, MethodInt);
    if (field_.widthPending) {
        field_.width = static_cast<std::int32_t>(number);
        field_.widthPending = false;
    } else {
        field_.precision = static_cast<std::int32_t>(number);
        field_.precisionPending = false;
    }
}

CStringFormat& CStringFormat::doInt(std::uint64_t value, bool isSigned)
{
    if (field_.widthPending || field_.precisionPending) {
        setPendingNumber(value);
        return *this;
    }
    switch (field_.kind) {
    case FieldKind::Float:
        return doDouble(isSigned ? static_cast<double>(static_cast<std::int64_t>(value)) : static_cast<double>(value));
    case FieldKind::Char:
        formatChar(static_cast<std::uint32_t>(value));
        return *this;
    case FieldKind::Integer:
        formatInteger(value, isSigned);
        goToNextFormatField();
        return *this;
    default:
        fail(Mismatch, MethodInt);
    }
}

void CStringFormat::formatInteger(std::uint64_t value, bool isSigned)
{
    const wchar_t conv = field_.conversion;
    const bool keepsLetter = conv == L'o' || conv == L'x' || conv == L'X';
    const bool isDecimalSigned = !keepsLetter && isSigned;
    const bool negative = isDecimalSigned && static_cast<std::int64_t>(value) < 0;
    const std::uint64_t magnitude = negative ? 0 - value : value;
    const unsigned base = conv == L'o' ? 8 : (conv == L'x' || conv == L'X') ? 16 : 10;
    const char* digitSet = conv == L'x' ? "0123456789abcdef" : "0123456789ABCDEF";

    wchar_t digits[24];
    std::size_t d = 0;
    for (std::uint64_t v = magnitude; v != 0; v /= base) digits[sizeof digits / sizeof *digits - 1 - d++] = digitSet[v % base];

    std::size_t n = field_.precision < 0 ? std::max<std::size_t>(d, 1)
                                         : std::max<std::size_t>(static_cast<std::size_t>(field_.precision), d);
    std::size_t prefix = 0;
    if (field_.hash && base == 16) prefix = 2;
    else if (field_.hash && base == 8) prefix = 1;
    n += prefix;

    std::size_t leading = 0;
    std::size_t trailing = 0;
    const std::size_t width = field_.width < 0 ? 0 : static_cast<std::size_t>(field_.width);
    if (n < width) {
        if (field_.minus) trailing = width - n;
        else if (field_.zero) n = width;
        else leading = width - n;
    }

    result_.append(leading, L' ');
    if (isDecimalSigned) {
        if (negative) result_ += L'-';
        else if (field_.plus) result_ += L'+';
        else if (field_.space) result_ += L' ';
    }
    if (prefix > 0) {
        result_ += L'0';
        if (prefix == 2) result_ += conv;
    }
    result_.append(n - prefix - d, L'0');
    result_.append(digits + sizeof digits / sizeof *digits - d, d);
    result_.append(trailing, L' ');
}

void CStringFormat::completeConversion(char letter, ConversionText& out) const
{
    char* p = out.text;
    char* const end = out.text + sizeof out.text;
    p = std::copy(field_.conversionText, field_.conversionText + field_.conversionLength, p);
    if (field_.zero) *p++ = '0';
    if (field_.width >= 0) p = std::to_chars(p, end, field_.width).ptr;
    if (field_.precision >= 0) {
        *p++ = '.';
        p = std::to_chars(p, end, field_.precision).ptr;
    }
    *p++ = letter;
    *p = 0;
}

char* CStringFormat::workBuffer(std::size_t size)
{
    if (work_.size() < size) work_.resize(size);
    return work_.data();
}

void CStringFormat::appendNarrow(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) result_ += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
}

void CStringFormat::formatChar(std::uint32_t code)
{
    if (code > LastPlainChar) {
        field_.kind = FieldKind::String;
        appendString(fromUTF32(&code, 1));
        return;
    }
    ConversionText conversion;
    completeConversion('c', conversion);
    std::size_t size = static_cast<std::size_t>(std::max<std::int32_t>(field_.width, 1)) + CharSlack;
    char* buffer = workBuffer(size);
    appendNarrow(buffer, printTo(buffer, size, conversion.text, static_cast<int>(code)));
    goToNextFormatField();
}

CStringFormat& CStringFormat::doDouble(double value)
{
    checkNotPending(MethodDouble);
    if (field_.kind != FieldKind::Float) fail(Mismatch, MethodDouble);

    const char letter = static_cast<char>(field_.conversion);
    const bool fixedRoom = letter == 'f' || letter == 'g' || letter == 'G';
    const bool exponent = letter != 'f';
    std::size_t size = std::max<std::size_t>(field_.width < 0 ? 0 : field_.width, fixedRoom ? DoubleIntegerDigits : 1)
                     + (field_.precision < 0 ? DefaultPrecisionRoom : static_cast<std::size_t>(field_.precision))
                     + FieldSlack + (exponent ? ExponentSlack : 0);
    ConversionText conversion;
    completeConversion(letter, conversion);
    char* buffer = workBuffer(size);
    appendNarrow(buffer, printTo(buffer, size, conversion.text, value));
    goToNextFormatField();
    return *this;
}

CStringFormat& CStringFormat::doChar(std::uint32_t code)
{
    if (field_.kind == FieldKind::Integer || field_.widthPending || field_.precisionPending)
        return doInt(code, true);
    if (field_.kind != FieldKind::Char) fail(Mismatch, MethodChar);
    formatChar(code);
    return *this;
}

CStringFormat& CStringFormat::doString(const String& value)
{
    checkNotPending(MethodString);
    if (field_.kind != FieldKind::String) fail(Mismatch, MethodString);
    appendString(value);
    return *this;
}

void CStringFormat::appendString(const String& value)
{
    const std::int32_t length = value.length();
    String shown = value;
    std::int32_t pad = 0;
    if (field_.precision >= 0 && field_.precision < length) {
        shown = value.substring(0, field_.precision);
    } else if (length < field_.width) {
        pad = field_.width - length;
    }
    const wchar_t padChar = field_.zero ? L'0' : L' ';
    if (!field_.minus) result_.append(static_cast<std::size_t>(pad), padChar);
    String wide = toWChar(shown);
    result_.append(wideText(wide), static_cast<std::size_t>(wide.byteLength()) / sizeof(wchar_t));
    if (field_.minus) result_.append(static_cast<std::size_t>(pad), padChar);
    goToNextFormatField();
}

String CStringFormat::toString() const
{
    if (!isDone())
        throw CInvalidObjectStateError(String("CStringFormat: not all parameters have been pushed in yet."), nullptr,
                                       &typeid(CStringFormat));
    return fromWChar(result_.data(), static_cast<std::int32_t>(result_.size()));
}

} // namespace tavu

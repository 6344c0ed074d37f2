#pragma once
// Numbers as text: strict parsers, the conversions back to strings and the two counted
// formatted-print wrappers.
#include "tavu/String.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace tavu {

// The integer parsers take the whole text or throw CParseError with "Error parsing
// integer.": no blanks are skipped, an optional sign ("-" or "+") only in the signed forms,
// then at least one digit of the base (0-9, then a-z or A-Z for 10 to 35; base 2 to 36).
// A value that does not fit into the result's bits is refused, never wrapped; the signed
// forms take any magnitude up to the unsigned maximum without a sign, so "ffffffff" in base
// 16 reads as -1, and down to the signed minimum with a minus sign.
// A base outside 2 to 36 throws CInvalidArgError.
std::int32_t parseInt32(const String& text, std::int32_t base = 10);
std::uint32_t parseUInt32(const String& text, std::int32_t base = 10);
std::int64_t parseInt64(const String& text, std::int32_t base = 10);
std::uint64_t parseUInt64(const String& text, std::int32_t base = 10);
// parseInt32, or fallback when that throws any CException.
std::int32_t tryParseInt32(const String& text, std::int32_t fallback, std::int32_t base = 10);

// A decimal number: optional sign, digits with an optional decimal point (at least one digit
// before or right after it), an optional exponent introduced by e, E, d or D. The decimal
// point is "." or that of the C runtime's current locale. Anything else, a leading blank
// included, throws CParseError with "Error parsing floating point value.".
double parseDouble(const String& text);

// Decimal text of the value.
String toString(int value);
String toString(std::int64_t value);
// "%g" text in the "C" locale (decimal point ".", two-digit exponents).
String toString(double value);

// The C runtime's counted wide formatted print in the current locale. The number of
// characters written, or -1 when the text does not fit (the buffer then holds a terminated
// prefix). A "%s" field reads a narrow text here; wide texts need "%ls". Wide text with
// fields is better made with CStringFormat.
int formatWide(wchar_t* buffer, int capacity, const wchar_t* format, ...);
int formatWideV(wchar_t* buffer, int capacity, const wchar_t* format, std::va_list args);

// A counted narrow formatted print that always uses the "C" conventions (decimal point ".",
// two-digit exponents), whatever the process locale. It truncates to the capacity and always
// terminates (nothing is written at capacity 0). Conversions: d i u o x X c s e E f F g G a A
// and %%, with the C length modifiers and the I64 modifier; long double arguments print with
// double precision. %n, %p and unknown conversions throw CInvalidArgError.
void formatCLocale(char* buffer, std::size_t capacity, const char* format, ...);
// The same; answers the length of the whole text, which may exceed what was stored.
std::size_t formatCLocaleV(char* buffer, std::size_t capacity, const char* format, std::va_list args);

} // namespace tavu

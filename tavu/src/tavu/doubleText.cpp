#include "tavu/doubleText.h"

#include "tavu/numberConv.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tavu {

namespace {
// Enough for "-1.2345678901234567e-308" and its terminator.
constexpr std::size_t DoubleTextCapacity = 32;
constexpr int ShortestExactPrecision = 15;
constexpr int RoundTripPrecision = 17;
} // namespace

String toRoundTripString(double value)
{
    if (std::isnan(value)) return String("nan");
    if (std::isinf(value)) return value < 0 ? String("-inf") : String("inf");

    char text[DoubleTextCapacity + 2];
    for (int precision = ShortestExactPrecision; precision <= RoundTripPrecision; ++precision) {
        formatCLocale(text, DoubleTextCapacity, "%.*g", precision, value);
        if (precision == RoundTripPrecision || parseDouble(String(text)) == value) break;
    }
    if (!std::strpbrk(text, ".e")) std::strcat(text, ".0");
    return String(text);
}

double parseRoundTripString(const String& text)
{
    if (text == "inf") return std::numeric_limits<double>::infinity();
    if (text == "-inf") return -std::numeric_limits<double>::infinity();
    if (text == "nan") return std::numeric_limits<double>::quiet_NaN();
    return parseDouble(text);
}

} // namespace tavu

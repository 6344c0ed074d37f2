#pragma once
// Doubles as text that reads back to the same value, for settings that are written to files.
#include "tavu/String.h"

namespace tavu {

// The shortest "%.15g" to "%.17g" text that parseDouble reads back as exactly value, in the
// "C" conventions, always with a decimal point or an exponent so that readers that tell
// integers from fractions see a double (100.0 gives "100.0", 1e21 gives "1e+21").
// Non-finite values give "inf", "-inf" or "nan".
String toRoundTripString(double value);

// Reads the texts of toRoundTripString, the non-finite ones included, and any text that
// parseDouble reads; anything else throws CParseError as parseDouble does.
double parseRoundTripString(const String& text);

} // namespace tavu

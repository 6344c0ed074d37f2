#pragma once
// Lets test failures show strings as text.
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include <ostream>

namespace tavu {

inline void PrintTo(const String& s, std::ostream* os)
{
    String utf8 = toUTF8(s);
    *os << '"' << narrowText(utf8) << '"';
}

} // namespace tavu

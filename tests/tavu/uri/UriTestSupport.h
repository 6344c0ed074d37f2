#pragma once
#include "tavu/CURI.h"
#include "tavu/String.h"
#include "tavu/stringConv.h"

#include <optional>
#include <ostream>
#include <string>

namespace uritest {

// A component as the tests compare it: nullopt for an absent one, so that absent and
// present-empty stay apart in failure messages too.
using Text = std::optional<std::wstring>;

inline Text text(const tavu::String& s)
{
    if (s.isNull()) return std::nullopt;
    tavu::String w = tavu::toWChar(s);
    return std::wstring(tavu::wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

inline Text absent() { return std::nullopt; }

inline std::wstring form(const tavu::IURI& uri)
{
    return text(uri.toString()).value_or(L"<null>");
}

inline tavu::P<tavu::CURI> parse(const wchar_t* s)
{
    return tavu::P<tavu::CURI>::adopt(new tavu::CURI(tavu::String(s)));
}

} // namespace uritest

namespace std {
inline void PrintTo(const optional<wstring>& t, ostream* os)
{
    if (!t) { *os << "<absent>"; return; }
    *os << '"';
    for (wchar_t c : *t) {
        if (c < 0x80) *os << static_cast<char>(c);
        else *os << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
    }
    *os << '"';
}
} // namespace std

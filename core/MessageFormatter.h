#pragma once
// Fills the placeholders of a message text ("%d_DT%", "%02x_TRACK%", "%s_MESSAGE%") from
// the parameters whose names begin with '%' ("%_DT%").
#include <string>

namespace orbx {

class IProperties;

// The text with every placeholder filled for which a parameter exists; others stay as
// they are. A conversion may hold flags, a width and one of the letters d, x, X and s;
// anything else in its place formats the value as a signed decimal number. "s" takes the
// wide form of a string parameter (an interface entry answering IString); any other entry
// under "s" is formatted as a number too.
std::wstring FillMessagePlaceholders(const wchar_t* text, IProperties* parameters);

} // namespace orbx

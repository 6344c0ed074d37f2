#pragma once
// The older CD recorders that the driver selection recognises by their INQUIRY text rather
// than by their capabilities page, with the drive class that handles each.
#include <cstdint>

// text: the 24 characters of vendor and product and a NUL. The drive class of the last
// matching row; -1 when none matches. Prefix rows compare without regard to case; a text
// shorter than a literal never matches it.
std::int32_t SelectDriverForInquiry(const char* text);

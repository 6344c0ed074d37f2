#pragma once
// The one way the file-system cursors and the URL parsers make their expressions.
#include "regex/IRegEx.h"

#include <cstdint>
#include <string>

namespace regex {

// A new expression compiled from the pattern with the engine's option word (1: caseless).
// It is handed out whether or not the pattern compiled: an expression that did not compile
// matches nothing. The caller releases it.
IRegEx* CreateRegEx(const std::wstring& pattern, std::int32_t options = 0);

} // namespace regex

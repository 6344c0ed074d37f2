#pragma once
// Name patterns of the file-system cursors ("*.TXT", "A?.DOC", "*.*") as regular expressions
// over recorded identifiers.
#include "regex/IRegEx.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orbx {

struct NamePatternExpression {
    std::wstring expression;
    std::int32_t options;  // 1: caseless
};

// "*.*" (any case) lists everything, an empty pattern only an empty identifier. Any other
// pattern must match the whole identifier, which may go on with a "." and a ";" version:
// "COPYING" finds "COPYING.;1", "A.TXT" does not find "1A.TXT;1".
NamePatternExpression ConvertNamePattern(const std::wstring& pattern);

struct RegExRelease {
    void operator()(regex::IRegEx* e) const { if (e) e->release(); }
};
using NamePatternRegEx = std::unique_ptr<regex::IRegEx, RegExRelease>;

NamePatternRegEx CompileNamePattern(const std::wstring& pattern);

} // namespace orbx

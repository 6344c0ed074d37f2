#pragma once
// Parses "basedisc:" URLs, which name the disc that a multisession project extends,
// optionally with a sector mode: "basedisc:" or "basedisc:mode2form1". A value object: the
// pattern is compiled once and the parser used for any number of URLs.
#include "regex/CRegEx.h"

#include <cstdint>
#include <string>

namespace orbx {

class CBaseDiscURLParser {
public:
    CBaseDiscURLParser();

    // True for a "basedisc:" URL (scheme and mode name in any letter case). The mode name
    // keeps its old value when the URL does not parse.
    bool Parse(const char* url);

    // In the letter case of the URL; empty when it names no mode.
    const std::string& GetModeName() const { return modeName_; }
    // -1 without a mode.
    std::int32_t GetSectorType() const { return sectorType_; }
    // 0 without a mode.
    std::uint32_t GetSectorSize() const { return sectorSize_; }
    bool HasSectorMode() const { return sectorSize_ != 0; }

private:
    regex::pcre::CRegEx pattern_;
    std::string modeName_;
    std::int32_t sectorType_ = -1;
    std::uint32_t sectorSize_ = 0;
};

} // namespace orbx

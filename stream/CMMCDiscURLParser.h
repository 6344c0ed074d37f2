#pragma once
// Parses "mmcdisc:" URLs, which name a drive by host adapter, target and unit, optionally
// with a sector mode: "mmcdisc:/1/0/0", "mmcdisc:/1/0/0/" and "mmcdisc:/1/0/0/mode2form1".
#include "regex/CRegEx.h"

#include <cstdint>
#include <string>

namespace orbx {

class IString;

class CMMCDiscURLParser {
public:
    CMMCDiscURLParser();

    // True for an "mmcdisc:" URL whose three numbers each fit a signed 32-bit value. The mode
    // name keeps its old value when the URL does not parse.
    bool Parse(const char* url);
    // Parses the narrow form; false for null.
    bool ParseURL(IString* url);

    std::int32_t GetHostAdapter() const { return hostAdapter_; }
    std::int32_t GetTarget() const { return target_; }
    std::int32_t GetUnit() const { return unit_; }
    std::string GetModeName() const { return modeName_; }
    std::int32_t GetSectorType() const { return sectorType_; }
    std::uint32_t GetSectorSize() const { return sectorSize_; }
    bool HasSectorMode() const { return sectorSize_ != 0; }

private:
    regex::pcre::CRegEx pattern_;
    std::string modeName_;
    std::int32_t sectorType_ = -1;
    std::uint32_t sectorSize_ = 0;
    std::int32_t hostAdapter_ = 0;
    std::int32_t target_ = 0;
    std::int32_t unit_ = 0;
};

} // namespace orbx

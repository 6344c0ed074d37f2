#include "stream/CMMCDiscURLParser.h"

#include "orbx/IString.h"
#include "stream/MatchGroups.h"
#include "stream/UrlGrammar.h"

#include <limits>

namespace orbx {

namespace {

constexpr std::uint64_t kMaxAddressField = std::numeric_limits<std::int32_t>::max();

} // namespace

CMMCDiscURLParser::CMMCDiscURLParser()
{
    CompileUrlPattern(pattern_,
                      "^mmcdisc:/(\\d+)/(\\d+)/(\\d+)((/(mode1|mode2|mode2form1|mode2form2|audio|raw)?)|/?)$");
}

bool CMMCDiscURLParser::Parse(const char* url)
{
    sectorType_ = -1;
    sectorSize_ = 0;
    MatchGroups groups;
    if (!url || !groups.match(pattern_, url))
        return false;
    std::uint64_t address[3];
    for (int i = 0; i < 3; ++i)
        if (!ParseDecimalField(groups.text(1 + i), kMaxAddressField, address[i]))
            return false;
    hostAdapter_ = static_cast<std::int32_t>(address[0]);
    target_ = static_cast<std::int32_t>(address[1]);
    unit_ = static_cast<std::int32_t>(address[2]);
    modeName_ = groups.text(6);
    if (!modeName_.empty()) {
        sectorType_ = SectorTypeFromModeName(modeName_);
        sectorSize_ = SectorSizeFromModeName(modeName_);
    }
    return true;
}

bool CMMCDiscURLParser::ParseURL(IString* url)
{
    return url && Parse(url->GetA());
}

} // namespace orbx

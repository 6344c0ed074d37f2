#include "stream/CBaseDiscURLParser.h"

#include "stream/MatchGroups.h"
#include "stream/UrlGrammar.h"

namespace orbx {

CBaseDiscURLParser::CBaseDiscURLParser()
{
    CompileUrlPattern(pattern_, "^basedisc:(mode1|mode2|mode2form1|mode2form2|audio|raw)?$");
}

bool CBaseDiscURLParser::Parse(const char* url)
{
    sectorType_ = -1;
    sectorSize_ = 0;
    MatchGroups groups;
    if (!url || !groups.match(pattern_, url))
        return false;
    modeName_ = groups.text(1);
    if (!modeName_.empty()) {
        sectorType_ = SectorTypeFromModeName(modeName_);
        sectorSize_ = SectorSizeFromModeName(modeName_);
    }
    return true;
}

} // namespace orbx

#include "stream/MatchGroups.h"

#include "regex/IMatch.h"
#include "regex/IRegEx.h"

namespace orbx {

void ReleaseInterfaceVector(std::vector<regex::IMatch*>& groups)
{
    for (regex::IMatch* g : groups)
        if (g)
            g->release();
    groups.clear();
}

bool MatchGroups::match(regex::IRegEx& pattern, const std::string& text)
{
    return pattern.match(text, list_);
}

std::string MatchGroups::text(std::size_t i) const
{
    return i < list_.size() && list_[i] ? list_[i]->getTextUtf8() : std::string();
}

} // namespace orbx

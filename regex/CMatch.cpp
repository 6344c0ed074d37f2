#include "regex/CMatch.h"

#include "tavu/utfConversion.h"

#include <utility>

namespace regex::pcre {

CMatch::CMatch(std::int32_t group, std::wstring text, std::int32_t position, std::int32_t length)
    : group_(group), text_(std::move(text)), position_(position), length_(length)
{
}

void CMatch::release()
{
    delete this;
}

IMatch* CMatch::clone() const
{
    return new CMatch(group_, text_, position_, length_);
}

std::string CMatch::getTextUtf8() const
{
    return tavu::wstringToUtf8(text_);
}

} // namespace regex::pcre

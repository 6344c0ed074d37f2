#include "regex/CreateRegEx.h"

#include "regex/CRegEx.h"

namespace regex {

IRegEx* CreateRegEx(const std::wstring& pattern, std::int32_t options)
{
    auto* expression = new pcre::CRegEx;
    expression->compile(pattern, options);
    return expression;
}

} // namespace regex

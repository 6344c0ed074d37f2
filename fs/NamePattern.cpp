#include "fs/NamePattern.h"

#include "regex/CreateRegEx.h"

#include <cwctype>

namespace orbx {

namespace {

bool equalsAnyCase(const std::wstring& a, const wchar_t* b)
{
    std::size_t k = 0;
    for (; k < a.size() && b[k]; ++k)
        if (std::towlower(a[k]) != std::towlower(b[k]))
            return false;
    return k == a.size() && !b[k];
}

} // namespace

NamePatternExpression ConvertNamePattern(const std::wstring& pattern)
{
    if (equalsAnyCase(pattern, L"*.*"))
        return {L".*\\.?.*", 0};
    if (pattern.empty())
        return {L"^$", 0};
    std::wstring out = L"^";
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const wchar_t c = pattern[k];
        switch (c) {
        case L'$': case L'(': case L')': case L'+': case L'[': case L']':
        case L'^': case L'{': case L'|': case L'}':
            out += L'\\';
            out += c;
            break;
        case L'*':
            out += L".*";
            break;
        case L'?':
            out += L'.';
            break;
        case L'.': {
            const wchar_t next = k + 1 < pattern.size() ? pattern[k + 1] : L'\0';
            out += (next == L'\0' || next == L'*' || next == L'?') ? L"\\.?" : L"\\.";
            break;
        }
        default:
            out += c;
        }
    }
    // An identifier that ends in "." before its version ("COPYING.;1") is found by the name
    // without it.
    out += L"\\.?(;\\d+)?$";
    return {out, 1};
}

NamePatternRegEx CompileNamePattern(const std::wstring& pattern)
{
    const NamePatternExpression e = ConvertNamePattern(pattern);
    return NamePatternRegEx(regex::CreateRegEx(e.expression, e.options));
}

} // namespace orbx

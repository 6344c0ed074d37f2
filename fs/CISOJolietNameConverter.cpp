#include "fs/CISOJolietNameConverter.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"

#include <cwchar>

namespace orbx {

namespace {
constexpr names::Limits kJoliet{60, 64, 64, 16, 62, true, true};

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
} // namespace

CISOJolietNameConverter::CISOJolietNameConverter(IManager* manager, bool restricted)
    : CISOJolietNameConverter(manager, kJoliet, restricted, false)
{
}

CISOJolietNameConverter::CISOJolietNameConverter(IManager* manager, const names::Limits& limits, bool restricted,
                                                 bool keepsSupplementary)
    : CISORomeoNameConverter(manager, limits), restricted_(restricted), keepsSupplementary_(keepsSupplementary)
{
}

// Readers take Joliet names as UCS-2: a surrogate pair there is two characters that stand
// for nothing, and some readers refuse the whole folder. Each pair, and any unit of a broken
// one, becomes a single '_' before the name's length is judged.
std::wstring CISOJolietNameConverter::sourceOf(const wchar_t* name) const
{
    std::wstring out(name);
    if (keepsSupplementary_)
        return out;
    std::size_t w = 0;
    for (std::size_t r = 0; r < out.size(); ++r, ++w) {
        const wchar_t c = out[r];
        if (isHighSurrogate(c) && r + 1 < out.size() && isLowSurrogate(out[r + 1]))
            ++r;
        out[w] = isHighSurrogate(c) || isLowSurrogate(c) ? L'_' : c;
    }
    out.resize(w);
    return out;
}

void CISOJolietNameConverter::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOJolietNameConverter();
}

const std::wstring* CISOJolietNameConverter::identifierFor(std::uint32_t key, IString* name, std::int32_t mode)
{
    if (auto hit = converted_.find(key); hit != converted_.end())
        return &hit->second;
    if (!name || !name->GetW())
        return nullptr;
    WideRules rules(*this);
    names::Pipeline<wchar_t, std::unordered_set<std::wstring>> pipeline(limits_, rules, used_, &resume_);
    std::optional<std::wstring> identifier = pipeline.convert(sourceOf(name->GetW()), names::modeOf(mode));
    if (!identifier)
        return nullptr;
    used_.insert(names::usedKey(*identifier, limits_));
    return &converted_.emplace(key, std::move(*identifier)).first->second;
}

std::uint32_t CISOJolietNameConverter::GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::wstring* identifier = identifierFor(key, name, mode);
    return identifier ? std::uint32_t(identifier->size() * 2) : 0xFFFFFFFFu;
}

bool CISOJolietNameConverter::ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode)
{
    const std::wstring* identifier = identifierFor(key, name, mode);
    if (!identifier || !out)
        return false;
    for (wchar_t unit : *identifier) {
        *out++ = std::uint8_t(std::uint16_t(unit) >> 8);
        *out++ = std::uint8_t(unit);
    }
    return true;
}

IString* CISOJolietNameConverter::makeWideString(const std::wstring& identifier, std::size_t length) const
{
    return manager() ? manager()->CreateStringW(identifier.data(), std::int32_t(length)) : nullptr;
}

IString* CISOJolietNameConverter::ConvertToString(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::wstring* identifier = identifierFor(key, name, mode);
    return identifier ? makeWideString(*identifier, identifier->size()) : nullptr;
}

IString* CISOJolietNameConverter::ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::wstring* identifier = identifierFor(key, name, mode);
    if (!identifier)
        return nullptr;
    std::size_t length = identifier->size();
    if (names::modeOf(mode) == names::Mode::File && limits_.versioned && length >= 2)
        length -= 2;
    return makeWideString(*identifier, length);
}

void CISOJolietNameConverter::ReserveName(IString* name)
{
    if (!name || !name->GetW())
        return;
    std::wstring reserved = sourceOf(name->GetW());
    if (limits_.versioned)
        reserved += L";1";
    used_.insert(names::usedKey(reserved, limits_));
}

std::wstring CISOJolietNameConverter::buildFileNameW(const std::wstring& name)
{
    const std::size_t dot = name.rfind(L'.');
    const std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
    std::wstring out = base.substr(0, std::size_t(limits_.maxBase));
    if (dot == std::wstring::npos) {
        out += L'.';
    } else {
        const std::size_t room = std::size_t(limits_.maxWhole) > out.size() ? limits_.maxWhole - out.size() : 0;
        out += name.substr(dot, std::min(std::size_t(limits_.maxExtension), room));
    }
    if (limits_.versioned)
        out += L";1";
    return out;
}

wchar_t CISOJolietNameConverter::mapCharacterW(wchar_t c, std::size_t position, std::size_t last)
{
    // A switch rather than a search of the sets: every character of every name comes here.
    const auto forbidden = [](wchar_t x) {
        switch (x) {
        case L'*': case L'\\': case L':': case L';': case L'?': case L'/': return true;
        default: return false;
        }
    };
    const auto restricted = [](wchar_t x) { return x == L'<' || x == L'>' || x == L'|' || x == L'"'; };
    if (c > 0x20 && !forbidden(c)) {
        if (restricted_ && restricted(c))
            return L'_';
        return c;
    }
    if (c == 0x20 && position != 0 && position != last)
        return c;
    return L'_';
}

} // namespace orbx

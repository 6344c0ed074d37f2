#include "fs/CISOLevel1NameConverter.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"

#include <cstring>

namespace orbx {

namespace {

constexpr names::Limits kLevel1{8, 12, 8, 11, 4, true, false};

bool equalNoCase(const std::string& a, const char* b)
{
    if (a.size() != std::strlen(b))
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

} // namespace

CISOLevel1NameConverter::CISOLevel1NameConverter(IManager* manager) : CISOLevel1NameConverter(manager, kLevel1) {}

CISOLevel1NameConverter::CISOLevel1NameConverter(IManager* manager, const names::Limits& limits)
    : limits_(limits), manager_(manager)
{
}

void CISOLevel1NameConverter::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOLevel1NameConverter();
}

const std::string* CISOLevel1NameConverter::identifierFor(std::uint32_t key, IString* name, std::int32_t mode)
{
    if (auto hit = converted_.find(key); hit != converted_.end())
        return &hit->second;
    if (!name || !name->GetA())
        return nullptr;
    names::Pipeline<char, std::unordered_set<std::string>> pipeline(limits_, *this, used_, &resume_);
    std::optional<std::string> identifier = pipeline.convert(name->GetA(), names::modeOf(mode));
    if (!identifier)
        return nullptr;
    used_.insert(names::usedKey(*identifier, limits_));
    return &converted_.emplace(key, std::move(*identifier)).first->second;
}

std::uint32_t CISOLevel1NameConverter::GetConvertedLength(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::string* identifier = identifierFor(key, name, mode);
    return identifier ? std::uint32_t(identifier->size()) : 0xFFFFFFFFu;
}

bool CISOLevel1NameConverter::ConvertName(std::uint32_t key, std::uint8_t* out, IString* name, std::int32_t mode)
{
    const std::string* identifier = identifierFor(key, name, mode);
    if (!identifier || !out)
        return false;
    std::memcpy(out, identifier->data(), identifier->size());
    return true;
}

IString* CISOLevel1NameConverter::makeString(const std::string& identifier, std::size_t length) const
{
    return manager_ ? manager_->CreateString(identifier.data(), std::int32_t(length)) : nullptr;
}

IString* CISOLevel1NameConverter::ConvertToString(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::string* identifier = identifierFor(key, name, mode);
    return identifier ? makeString(*identifier, identifier->size()) : nullptr;
}

IString* CISOLevel1NameConverter::ConvertToStringWithoutVersion(std::uint32_t key, IString* name, std::int32_t mode)
{
    const std::string* identifier = identifierFor(key, name, mode);
    if (!identifier)
        return nullptr;
    // Only a versioned file identifier carries ";1"; an unversioned one (Romeo) is whole.
    std::size_t length = identifier->size();
    if (names::modeOf(mode) == names::Mode::File && limits_.versioned && length >= 2)
        length -= 2;
    return makeString(*identifier, length);
}

void CISOLevel1NameConverter::ReserveName(IString* name)
{
    if (!name || !name->GetA())
        return;
    std::string reserved = name->GetA();
    if (limits_.versioned)
        reserved += ";1";
    used_.insert(names::usedKey(reserved, limits_));
}

std::string CISOLevel1NameConverter::buildFileName(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::string out = base.substr(0, std::size_t(limits_.maxBase));
    if (extension.empty())
        out += '.';
    else if (extension.size() > std::size_t(limits_.maxExtension)) {
        if (equalNoCase(extension, ".jpeg"))
            out += ".jpg";
        else if (equalNoCase(extension, ".mpeg"))
            out += ".mpg";
        else
            out += extension.substr(0, std::size_t(limits_.maxExtension));
    } else
        out += extension;
    if (limits_.versioned)
        out += ";1";
    return out;
}

char CISOLevel1NameConverter::mapCharacter(char c, std::size_t, std::size_t)
{
    return names::isoFoldCharacter(std::uint8_t(c));
}

} // namespace orbx

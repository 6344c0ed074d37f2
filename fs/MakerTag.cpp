#include "fs/MakerTag.h"

#include <cstring>

namespace orbx {

namespace {

constexpr char kPrefix[] = "VOR-";
constexpr std::size_t kPrefixLength = 4, kKeyLength = 3;

} // namespace

bool MakerTag::Parse(const char* text, int length)
{
    if (!text)
        return false;
    const std::size_t n = length < 0 ? std::strlen(text) : std::size_t(length);
    if (n < kPrefixLength || std::memcmp(text, kPrefix, kPrefixLength) != 0)
        return false;
    pairs_.clear();
    rebuild();
    std::size_t at = kPrefixLength;
    while (n - at >= 4) {
        const char* valueStart = text + at + kKeyLength;
        const void* dash = std::memchr(valueStart, '-', n - at - kKeyLength);
        if (!dash)
            break;
        const std::size_t valueLength = std::size_t(static_cast<const char*>(dash) - valueStart);
        set(std::string(text + at, kKeyLength), std::string(valueStart, valueLength));
        at += kKeyLength + valueLength + 1;
    }
    return true;
}

void MakerTag::Set(const char* key, const char* value) { set(key ? key : "", value ? value : ""); }

void MakerTag::set(std::string key, std::string value)
{
    for (auto& pair : pairs_)
        if (pair.first == key) {
            pair.second = std::move(value);
            rebuild();
            return;
        }
    pairs_.emplace_back(std::move(key), std::move(value));
    rebuild();
}

const char* MakerTag::Find(const char* key) const
{
    for (const auto& pair : pairs_)
        if (key && pair.first == key)
            return pair.second.c_str();
    return nullptr;
}

void MakerTag::rebuild()
{
    text_ = kPrefix;
    for (const auto& [key, value] : pairs_)
        text_ += key + value + "-";
}

} // namespace orbx

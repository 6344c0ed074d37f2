#include "fs/CISOLevel2NameConverter.h"

namespace orbx {

namespace {
constexpr names::Limits kLevel2{30, 31, 31, 32, 30, true, false};
}

CISOLevel2NameConverter::CISOLevel2NameConverter(IManager* manager) : CISOLevel1NameConverter(manager, kLevel2) {}

CISOLevel2NameConverter::CISOLevel2NameConverter(IManager* manager, const names::Limits& limits)
    : CISOLevel1NameConverter(manager, limits)
{
}

std::string CISOLevel2NameConverter::buildFileName(const std::string& name)
{
    const std::size_t whole = std::size_t(limits_.maxWhole);
    const std::size_t dot = name.rfind('.');
    std::string out;
    if (dot == std::string::npos) {
        out = name.substr(0, whole - 1) + '.';
    } else if (name.size() < whole) {
        out = name;
    } else {
        out = name.substr(0, std::min(dot, whole - 4)) + name.substr(dot, 4);
    }
    if (limits_.versioned)
        out += ";1";
    return out;
}

} // namespace orbx

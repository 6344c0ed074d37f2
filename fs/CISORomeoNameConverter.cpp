#include "fs/CISORomeoNameConverter.h"

#include <cstring>

namespace orbx {

namespace {
constexpr names::Limits kRomeo{128, 128, 128, 32, 128, false, true};
}

CISORomeoNameConverter::CISORomeoNameConverter(IManager* manager) : CISOLevel2NameConverter(manager, kRomeo) {}

CISORomeoNameConverter::CISORomeoNameConverter(IManager* manager, const names::Limits& limits)
    : CISOLevel2NameConverter(manager, limits)
{
}

char CISORomeoNameConverter::mapCharacter(char c, std::size_t position, std::size_t last)
{
    const auto u = std::uint8_t(c);
    if (u > 0x20 && !std::strchr("*\\:;?/", c))
        return u >= 'a' && u <= 'z' ? char(u - 'a' + 'A') : c;
    // Spaces survive inside a name; at either end they would be lost by most readers.
    if (u == 0x20 && position != 0 && position != last)
        return c;
    return '_';
}

} // namespace orbx

#include "drives/MessageFormat.h"

#include <cctype>
#include <cstring>

bool MessageFormatFits(const char* text, const char* kinds)
{
    if (!text)
        return true;
    const char* next = kinds ? kinds : "";
    for (const char* at = text; *at; ++at) {
        if (*at != '%')
            continue;
        ++at;
        if (*at == '%')
            continue;
        while (*at && std::strchr("-+ #0", *at))
            ++at;
        while (std::isdigit(static_cast<unsigned char>(*at)))
            ++at;
        if (*at == '.') {
            ++at;
            while (std::isdigit(static_cast<unsigned char>(*at)))
                ++at;
        }
        // An int and a long are the same 32 bits here; nothing wider is ever given.
        const bool isLong = *at == 'l';
        if (isLong)
            ++at;
        if (*next == 'd' && *at && std::strchr("diuxX", *at)) {
            ++next;
            continue;
        }
        if (*next == 's' && *at == 's' && !isLong) {
            ++next;
            continue;
        }
        return false;
    }
    return true;
}

#include "tavu/CVersion.h"

#include "tavu/String.h"

#include <charconv>

namespace tavu {

CVersion::CVersion(std::int32_t major, std::int32_t minor, std::int32_t build, std::int32_t revision)
    : major_(major), minor_(minor), build_(build), revision_(revision)
{
}

String CVersion::toString() const
{
    // Four signed fields of up to 11 characters, three dots and the terminator.
    char text[4 * 11 + 3 + 1];
    char* end = text;
    const std::int32_t fields[] = {major_, minor_, build_, revision_};
    for (std::int32_t i = 0; i < 4; ++i) {
        if (i > 0) *end++ = '.';
        end = std::to_chars(end, text + sizeof text - 1, fields[i]).ptr;
    }
    *end = 0;
    return String(static_cast<const char*>(text));
}

} // namespace tavu

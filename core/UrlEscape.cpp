#include "core/UrlEscape.h"

namespace orbx {

namespace {

bool unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

std::int32_t escape(const char* text, char* out, bool keepPath)
{
    static const char kHex[] = "0123456789abcdef";
    std::int32_t size = 0;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (unreserved(c) || (keepPath && (c == '/' || c == '\\' || c == ':' || c == '?'))) {
            if (out)
                out[size] = c == '\\' ? '/' : c;
            ++size;
            continue;
        }
        auto b = static_cast<unsigned char>(c);
        if (out) {
            out[size] = '%';
            out[size + 1] = kHex[b >> 4];
            out[size + 2] = kHex[b & 15];
        }
        size += 3;
    }
    if (out)
        out[size] = 0;
    return size + 1;
}

} // namespace

std::int32_t UrlEscape(const char* text, char* out)
{
    return escape(text, out, false);
}

std::int32_t UrlEscapePath(const char* text, char* out)
{
    return escape(text, out, true);
}

} // namespace orbx

#include "core/UrlFunctions.h"

#include "core/UrlEscape.h"

#include <cstring>
#include <string>
#include <string_view>

namespace orbx {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::int32_t emit(std::string_view text, char* out)
{
    if (out) {
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = 0;
    }
    return static_cast<std::int32_t>(text.size() + 1);
}

// After "scheme:" and "//": skips a user part whose '@' comes before the first '/'.
const char* skipUser(const char* authority)
{
    const char* slash = std::strchr(authority, '/');
    const char* at = std::strchr(authority, '@');
    if (slash && at && at < slash)
        return at + 1;
    return authority;
}

// The authority of text (after "scheme://"), or null.
const char* authorityOf(const char* text)
{
    const char* colon = std::strchr(text, ':');
    if (!colon || std::strncmp(colon + 1, "//", 2) != 0)
        return nullptr;
    return colon + 3;
}

// The path of text up to its first '?', when UrlFindPath finds one.
bool pathOf(const char* text, std::string_view& path)
{
    const char* p = UrlFindPath(text);
    if (!p)
        return false;
    path = std::string_view(p, std::strcspn(p, "?"));
    return true;
}

std::size_t lastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

std::string escaped(const char* text, bool keepPath)
{
    std::string s(std::size_t(keepPath ? UrlEscapePath(text, nullptr) : UrlEscape(text, nullptr)), '\0');
    if (keepPath)
        UrlEscapePath(text, s.data());
    else
        UrlEscape(text, s.data());
    s.pop_back();
    return s;
}

} // namespace

std::int32_t UrlUnescape(const char* text, char* out)
{
    std::int32_t size = 0;
    for (const char* p = text; *p;) {
        char c = *p;
        if (c == '%' && p[1] && p[2]) {
            c = static_cast<char>(hexValue(p[1]) * 16 + hexValue(p[2]));
            p += 3;
        } else {
            ++p;
        }
        if (out)
            out[size] = c;
        ++size;
    }
    if (out)
        out[size] = 0;
    return size + 1;
}

const char* UrlFindPath(const char* text)
{
    if (!std::strchr(text, ':'))
        return text;
    const char* authority = authorityOf(text);
    if (!authority)
        return nullptr;
    const char* slash = std::strchr(skipUser(authority), '/');
    return slash ? slash + 1 : nullptr;
}

std::int32_t UrlGetScheme(const char* text, char* out)
{
    const char* colon = std::strchr(text, ':');
    if (!colon)
        return 0;
    return emit(std::string_view(text, std::size_t(colon - text)), out);
}

bool UrlHasScheme(const char* text, const char* scheme)
{
    const char* colon = std::strchr(text, ':');
    if (!colon || !scheme)
        return false;
    std::size_t n = std::size_t(colon - text);
    if (std::strlen(scheme) != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (lower(text[i]) != lower(scheme[i]))
            return false;
    return true;
}

bool UrlHostView(const char* text, std::string_view& view)
{
    const char* authority = authorityOf(text);
    if (!authority)
        return false;
    const char* host = skipUser(authority);
    const char* slash = std::strchr(host, '/');
    if (!slash) {
        view = host;
        return true;
    }
    const char* colon = std::strchr(host, ':');
    const char* end = (colon && colon < slash) ? colon : slash;
    view = std::string_view(host, std::size_t(end - host));
    return true;
}

std::int32_t UrlGetHost(const char* text, char* out)
{
    std::string_view host;
    return UrlHostView(text, host) ? emit(host, out) : 0;
}

bool UrlPathView(const char* text, std::string_view& path) { return pathOf(text, path); }

std::int32_t UrlGetPath(const char* text, char* out)
{
    std::string_view path;
    return pathOf(text, path) ? emit(path, out) : 0;
}

std::int32_t UrlGetDirectory(const char* text, char* out)
{
    std::string_view path;
    if (!pathOf(text, path))
        return 0;
    std::size_t sep = lastSeparator(path);
    return emit(sep == std::string_view::npos ? std::string_view() : path.substr(0, sep + 1), out);
}

std::int32_t UrlGetFileName(const char* text, char* out)
{
    std::string_view path;
    if (!pathOf(text, path))
        return 0;
    std::size_t sep = lastSeparator(path);
    return emit(sep == std::string_view::npos ? path : path.substr(sep + 1), out);
}

std::int32_t UrlBuild(const char* scheme, const char* user, const char* password, const char* host,
                      const char* port, const char* path, char* out)
{
    std::string url;
    if (scheme)
        url.append(escaped(scheme, false)).append("://");
    if (user)
        url.append(escaped(user, false));
    if (password)
        url.append(":").append(escaped(password, false));
    if (user)
        url.append("@");
    if (host)
        url.append(escaped(host, false));
    if (port)
        url.append(":").append(escaped(port, false));
    url.append("/");
    if (path)
        url.append(escaped(path, true));
    return emit(url, out);
}

} // namespace orbx

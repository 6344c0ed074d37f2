#include "core/u16string.h"

#include <cstdlib>
#include <cstring>

namespace orbx {

namespace {

int unitDiff(wchar_t a, wchar_t b)
{
    return int(static_cast<unsigned short>(a)) - int(static_cast<unsigned short>(b));
}

wchar_t upperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? wchar_t(c - (L'a' - L'A')) : c;
}

bool inSet(wchar_t c, const wchar_t* set)
{
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

bool copyPart(U16PathPart part, const wchar_t* from, std::size_t count)
{
    if (!part.buffer)
        return true;
    if (part.size == 0)
        return count == 0;
    bool fits = count < part.size;
    std::size_t n = fits ? count : part.size - 1;
    std::memcpy(part.buffer, from, n * sizeof(wchar_t));
    part.buffer[n] = 0;
    return fits;
}

} // namespace

std::size_t u16strlen(const wchar_t* s)
{
    const wchar_t* p = s;
    while (*p)
        ++p;
    return std::size_t(p - s);
}

wchar_t* u16strcpy(wchar_t* dst, const wchar_t* src)
{
    wchar_t* d = dst;
    while ((*d++ = *src++) != 0) {}
    return dst;
}

wchar_t* u16strcat(wchar_t* dst, const wchar_t* src)
{
    u16strcpy(dst + u16strlen(dst), src);
    return dst;
}

wchar_t* u16strncpy(wchar_t* dst, const wchar_t* src, int n)
{
    int i = 0;
    for (; i < n && src[i]; ++i)
        dst[i] = src[i];
    for (; i < n; ++i)
        dst[i] = 0;
    return dst;
}

wchar_t* u16strncat(wchar_t* dst, const wchar_t* src, int n)
{
    wchar_t* d = dst + u16strlen(dst);
    for (int i = 0; i < n && *src; ++i)
        *d++ = *src++;
    *d = 0;
    return dst;
}

int u16strcmp(const wchar_t* a, const wchar_t* b)
{
    for (; *a && *a == *b; ++a, ++b) {}
    return unitDiff(*a, *b);
}

int u16strncmp(const wchar_t* a, const wchar_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i] || !a[i])
            return unitDiff(a[i], b[i]);
    }
    return 0;
}

int u16stricmp(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b) {
        wchar_t x = upperAscii(*a), y = upperAscii(*b);
        if (x != y || !x)
            return unitDiff(x, y);
    }
}

int u16strnicmp(const wchar_t* a, const wchar_t* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t x = upperAscii(a[i]), y = upperAscii(b[i]);
        if (x != y || !x)
            return unitDiff(x, y);
    }
    return 0;
}

wchar_t* u16strchr(const wchar_t* s, wchar_t c)
{
    if (!c)
        return nullptr;
    for (; *s; ++s)
        if (*s == c)
            return const_cast<wchar_t*>(s);
    return nullptr;
}

wchar_t* u16strrchr(const wchar_t* s, wchar_t c)
{
    if (!c)
        return nullptr;
    const wchar_t* found = nullptr;
    for (; *s; ++s)
        if (*s == c)
            found = s;
    return const_cast<wchar_t*>(found);
}

wchar_t* u16strstr(const wchar_t* s, const wchar_t* t)
{
    if (!*t)
        return const_cast<wchar_t*>(s);
    std::size_t n = u16strlen(t);
    for (; *s; ++s)
        if (*s == *t && u16strncmp(s, t, n) == 0)
            return const_cast<wchar_t*>(s);
    return nullptr;
}

wchar_t* u16strpbrk(const wchar_t* s, const wchar_t* set)
{
    for (; *s; ++s)
        if (inSet(*s, set))
            return const_cast<wchar_t*>(s);
    return nullptr;
}

std::size_t u16strcspn(const wchar_t* s, const wchar_t* set)
{
    const wchar_t* p = s;
    while (*p && !inSet(*p, set))
        ++p;
    return std::size_t(p - s);
}

wchar_t* u16strtok(wchar_t* s, const wchar_t* delims, wchar_t** context)
{
    if (!s) {
        s = *context;
        if (!s)
            return nullptr;
    }
    if (!*s)
        return nullptr;
    while (*s && inSet(*s, delims))
        ++s;
    if (!*s) {
        *context = nullptr;
        return nullptr;
    }
    std::size_t n = u16strcspn(s, delims);
    if (!s[n]) {
        *context = nullptr;
    } else {
        s[n] = 0;
        *context = s + n + 1;
    }
    return s;
}

wchar_t* u16strdup(const wchar_t* s)
{
    std::size_t bytes = (u16strlen(s) + 1) * sizeof(wchar_t);
    wchar_t* copy = static_cast<wchar_t*>(std::malloc(bytes));
    if (copy)
        std::memcpy(copy, s, bytes);
    return copy;
}

bool u16splitpath(const wchar_t* path, U16PathPart drive, U16PathPart dir, U16PathPart fname,
                  U16PathPart ext)
{
    const wchar_t* rest = path;
    bool ok = true;
    if (path[0] && path[1] == L':') {
        ok &= copyPart(drive, path, 2);
        rest = path + 2;
    } else {
        ok &= copyPart(drive, path, 0);
    }
    const wchar_t* nameStart = rest;
    for (const wchar_t* p = rest; *p; ++p)
        if (*p == L'\\' || *p == L'/')
            nameStart = p + 1;
    ok &= copyPart(dir, rest, std::size_t(nameStart - rest));
    const wchar_t* end = nameStart + u16strlen(nameStart);
    const wchar_t* dot = nullptr;
    for (const wchar_t* p = end; p != nameStart;) {
        --p;
        if (*p == L'.') { dot = p; break; }
    }
    if (dot) {
        ok &= copyPart(fname, nameStart, std::size_t(dot - nameStart));
        ok &= copyPart(ext, dot, std::size_t(end - dot));
    } else {
        ok &= copyPart(fname, nameStart, std::size_t(end - nameStart));
        ok &= copyPart(ext, end, 0);
    }
    return ok;
}

} // namespace orbx

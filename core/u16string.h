#pragma once
// Routines over zero-terminated strings of 16-bit units. Comparisons work on the unsigned
// unit values and answer the difference of the first differing units, 0 when equal.
#include <cstddef>

namespace orbx {

std::size_t u16strlen(const wchar_t* s);
wchar_t* u16strcpy(wchar_t* dst, const wchar_t* src);
wchar_t* u16strcat(wchar_t* dst, const wchar_t* src);
// Writes exactly n units: those of src, then zeros once src has ended; no terminator
// beyond them. n < 1 writes nothing.
wchar_t* u16strncpy(wchar_t* dst, const wchar_t* src, int n);
// Appends at most n units of src and always a terminator: dst needs room for
// u16strlen(dst) + n + 1 units.
wchar_t* u16strncat(wchar_t* dst, const wchar_t* src, int n);
int u16strcmp(const wchar_t* a, const wchar_t* b);
int u16strncmp(const wchar_t* a, const wchar_t* b, std::size_t n);
// Folds only 'a'-'z' to 'A'-'Z'.
int u16stricmp(const wchar_t* a, const wchar_t* b);
int u16strnicmp(const wchar_t* a, const wchar_t* b, std::size_t n);
// Searching for 0 gives null.
wchar_t* u16strchr(const wchar_t* s, wchar_t c);
wchar_t* u16strrchr(const wchar_t* s, wchar_t c);
// An empty t gives s.
wchar_t* u16strstr(const wchar_t* s, const wchar_t* t);
wchar_t* u16strpbrk(const wchar_t* s, const wchar_t* set);
std::size_t u16strcspn(const wchar_t* s, const wchar_t* set);
// Tokens of s between units of delims; a null s continues at *context.
wchar_t* u16strtok(wchar_t* s, const wchar_t* delims, wchar_t** context);
// A copy in a malloc block that the caller frees; null when memory runs out.
wchar_t* u16strdup(const wchar_t* s);

// One output part of u16splitpath: null (not wanted) or a buffer of size units.
struct U16PathPart {
    wchar_t* buffer;
    std::size_t size;
};

// Splits path into drive ("C:"), folder (up to and including the last '\' or '/'), name
// and extension (from the last '.', dot included). Each part is terminated; a part that
// does not fit is cut to size - 1 units and the result is false.
bool u16splitpath(const wchar_t* path, U16PathPart drive, U16PathPart dir, U16PathPart fname,
                  U16PathPart ext);

} // namespace orbx

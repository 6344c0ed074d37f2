/*
 * Classifies a file name by trying two forms in turn: the video manager prefix, compared here in
 * any case, then the title set pattern through sscanf. Both end in kindOfExtension, which decides
 * the result.
 */
#include "fs/DVDVideoFileName.h"

#include <cstdio>

namespace orbx {

namespace {

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringCase(const char* text, const char* upper)
{
    // A shorter text stops the loop at its terminator, which matches no character of upper, so
    // nothing past it is read. upper must be in capitals.
    for (; *upper; ++text, ++upper)
        if (upperAscii(*text) != *upper)
            return false;
    return *text == 0;
}

bool kindOfExtension(const char* extension, DVDVideoFileKind* kind)
{
    static constexpr struct {
        const char* text;
        DVDVideoFileKind kind;
    } kExtensions[] = {{"IFO", DVDVideoFileKind::IFO}, {"VOB", DVDVideoFileKind::VOB}, {"BUP", DVDVideoFileKind::BUP}};
    for (const auto& e : kExtensions) {
        if (equalsIgnoringCase(extension, e.text)) {
            if (kind)
                *kind = e.kind;
            return true;
        }
    }
    return false;
}

} // namespace

bool ClassifyDVDVideoFileName(const char* name, DVDVideoFileKind* kind, std::int32_t* titleSet,
                              std::int32_t* part)
{
    if (!name)
        return false;
    static constexpr char kManager[] = "VIDEO_TS.";
    std::size_t i = 0;
    while (kManager[i] && upperAscii(name[i]) == kManager[i])
        ++i;
    if (!kManager[i]) {
        if (titleSet)
            *titleSet = 0;
        return kindOfExtension(name + i, kind);
    }

    // The C library's scanf is the rule here (signs and leading blanks before the numbers
    // included), so the names it accepts are exactly the ones the folder layout expects.
    int set = 0, filePart = 0;
    // Three characters and the terminator fill this; VTS_01_2.VOB gives set 1, part 2 and VOB.
    char extension[4] = {};
    if (std::sscanf(name, "VTS_%02d_%1d.%3s", &set, &filePart, extension) != 3)
        return false;
    // Two characters can also read as a negative number: VTS_-1_0.IFO gives set -1 and is refused,
    // as is set 0.
    if (set < 1 || set > 99 || filePart < 0 || filePart > 9)
        return false;
    if (titleSet)
        *titleSet = set;
    if (part)
        *part = filePart;
    return kindOfExtension(extension, kind);
}

} // namespace orbx

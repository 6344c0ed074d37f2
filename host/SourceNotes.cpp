#include "host/SourceNotes.h"

#include <cstdio>
#include <string>

namespace host {

namespace {

// The line that counts what is not named, after "and N more ".
const char* const kMore[SourceNotes::Kinds] = {
    "entries whose times the image records otherwise",
    "links to folders that went in empty",
    "special files that went in empty",
    "names recorded otherwise",
};

} // namespace

void SourceNotes::add(Kind kind, std::string text)
{
    if (counts_[kind]++ < kNamed)
        texts_[kind].push_back(std::move(text));
}

void SourceNotes::tell() const
{
    std::fflush(stdout);
    for (int kind = 0; kind < Kinds; ++kind) {
        for (const std::string& text : texts_[kind])
            std::fprintf(stderr, "orbx-host: %s\n", text.c_str());
        if (counts_[kind] > kNamed)
            std::fprintf(stderr, "orbx-host: and %s more %s\n", std::to_string(counts_[kind] - kNamed).c_str(),
                         kMore[kind]);
    }
}

} // namespace host

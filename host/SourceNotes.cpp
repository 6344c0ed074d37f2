#include "host/SourceNotes.h"

#include <windows.h>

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

namespace {

std::wstring upper(std::wstring text)
{
    if (!text.empty())
        CharUpperBuffW(text.data(), DWORD(text.size()));
    return text;
}

} // namespace

void SourceNotes::addSpecial(const std::wstring& path, std::string text)
{
    special_.insert(upper(path));
    add(SpecialFile, std::move(text));
}

bool SourceNotes::isSpecial(const std::wstring& path) const { return special_.count(upper(path)) != 0; }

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

std::string SourceNotes::summary() const
{
    std::string said;
    const auto count = [&](Kind kind, const char* one, const char* many) {
        if (counts_[kind])
            said += ", " + std::to_string(counts_[kind]) + " " + (counts_[kind] == 1 ? one : many);
    };
    count(UnenteredLink, "link not entered", "links not entered");
    count(SpecialFile, "special file empty", "special files empty");
    return said;
}

} // namespace host

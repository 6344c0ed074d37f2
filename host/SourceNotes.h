#pragma once
// What orbx-host tells of its sources beside what the library reports: each entry whose time a
// tree records other than the source holds it, each link left unentered, each special file
// that goes in empty, each name recorded otherwise than the source names it. Every kind's
// notes go to standard error one line each, the first kNamed of a kind by name and the rest
// counted in one line, so that a tree of thousands of such entries does not bury the output.
#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace host {

class SourceNotes {
public:
    enum Kind { HeldTime, UnenteredLink, SpecialFile, Renamed, Kinds };
    static constexpr std::size_t kNamed = 20;

    // text: the line without the program's name.
    void add(Kind kind, std::string text);
    // A special file, by its whole path: the library's report that it could not be read
    // (Wine opens no socket) says nothing more than this note.
    void addSpecial(const std::wstring& path, std::string text);
    bool isSpecial(const std::wstring& path) const;
    std::size_t count(Kind kind) const { return counts_[kind]; }
    // Every note, once all have come.
    void tell() const;
    // The entries the summary counts: ", 1 link not entered, 2 special files empty"; empty
    // when there are none.
    std::string summary() const;

private:
    std::array<std::vector<std::string>, Kinds> texts_;
    std::array<std::size_t, Kinds> counts_{};
    std::set<std::wstring> special_;  // upper-case
};

} // namespace host

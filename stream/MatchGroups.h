#pragma once
// The groups of a pattern match, as the URL grammar and the CUE sheet reader read them.
#include <cstddef>
#include <string>
#include <vector>

namespace regex {
class IMatch;
class IRegEx;
}

namespace orbx {

// Releases every group of the list and empties it.
void ReleaseInterfaceVector(std::vector<regex::IMatch*>& groups);

// The groups of one match: element 0 the whole match, element n group n (empty text when
// the group took no part). Released when the object goes.
class MatchGroups {
public:
    MatchGroups() = default;
    MatchGroups(const MatchGroups&) = delete;
    MatchGroups& operator=(const MatchGroups&) = delete;
    ~MatchGroups() { ReleaseInterfaceVector(list_); }

    // Matches text against the pattern (its walk over all matches); false when it does not.
    bool match(regex::IRegEx& pattern, const std::string& text);
    std::size_t size() const { return list_.size(); }
    // The narrow (UTF-8) text of element i; empty past the end.
    std::string text(std::size_t i) const;

private:
    std::vector<regex::IMatch*> list_;
};

} // namespace orbx

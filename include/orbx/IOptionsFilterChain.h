#pragma once
// Several filters answering as one: a value is allowed when every member allows it, and
// a correction is one that every member, in order, accepts.
#include "orbx/IOptionsFilter.h"

namespace orbx {

class IOptionsFilterChain : public IOptionsFilter {
public:
    // Takes a reference; a filter that is already a member, or null, changes nothing. When
    // memory runs out the filter is not taken (-120), and the chain then answers false to
    // IsValid, Correct and GetDefault for every key.
    virtual void AddFilter(IOptionsFilter* filter) = 0;                      // slot 8
    // Drops the member and its reference; nothing when it is not a member.
    virtual void RemoveFilter(IOptionsFilter* filter) = 0;                   // slot 9
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 10

protected:
    ~IOptionsFilterChain() = default;
};

} // namespace orbx

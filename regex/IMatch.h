#pragma once
#include <cstdint>
#include <string>

namespace regex {

// One capture group of one match. Positions and lengths count UTF-16 units when the subject
// was given as std::wstring and UTF-8 bytes when it was given as std::string. A group that
// did not take part has position -1, length 0 and an empty text.
//
// No reference count: whoever holds a match releases it once, which destroys it.
class IMatch {
public:
    virtual ~IMatch() = default;                  // slot 0
    virtual void release() = 0;                   // slot 1
    // A new match with the same contents, owned by the caller.
    virtual IMatch* clone() const = 0;            // slot 2
    // 0 for the whole match, else the capture group's number.
    virtual std::int32_t getGroup() const = 0;    // slot 3
    virtual std::wstring toString() const = 0;    // slot 4
    virtual std::string getTextUtf8() const = 0;  // slot 5
    virtual std::wstring getText() const = 0;     // slot 6
    virtual std::int32_t getPosition() const = 0; // slot 7
    virtual std::int32_t getLength() const = 0;   // slot 8
};

} // namespace regex

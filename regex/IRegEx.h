#pragma once
#include "regex/IMatch.h"

#include <cstdint>
#include <string>
#include <vector>

namespace regex {

// A compiled regular expression and a walk over its matches in one subject. Patterns are
// always UTF-8 with Unicode properties; narrow subjects and patterns are UTF-8 text.
//
// Calling order: compile; then a match form per subject; after a match form that returned
// true, alternate next() and getNext() until next() returns false, or call getAll() once.
// Results come flat: group 0, 1, ... of the first match, then those of the second, and so on.
//
// No reference count: release destroys the object.
class IRegEx {
public:
    virtual ~IRegEx() = default;                                       // slot 0
    virtual void release() = 0;                                        // slot 1
    // False when the pattern does not compile; getErrorCode() then tells why. The option word
    // takes the engine's compile options (1 caseless, 2 multiline, 4 dot matches all,
    // 8 extended, ...).
    virtual bool compile(std::wstring pattern, std::int32_t options) = 0;  // slot 2
    virtual bool compile(std::string pattern, std::int32_t options) = 0;   // slot 3
    // Gives a subject and runs the first search. The forms with a vector first release what
    // it holds, then fill it with every result of every match (owned by the caller).
    virtual bool match(std::wstring subject, std::vector<IMatch*>& results) = 0;  // slot 4
    virtual bool match(std::string subject, std::vector<IMatch*>& results) = 0;   // slot 5
    virtual bool match(std::wstring subject) = 0;                      // slot 6
    virtual bool match(std::string subject) = 0;                       // slot 7
    // True while a result is waiting for getNext(); searches again when all were handed out.
    // False at the end, without a compiled pattern, for a subject that is not valid UTF-8 and
    // on any engine error.
    virtual bool next() = 0;                                           // slot 8
    // A copy of the next result, owned by the caller; null when next() has not offered one.
    virtual IMatch* getNext() = 0;                                     // slot 9
    // Every remaining result (the first match included after a match form).
    virtual std::vector<IMatch*> getAll() = 0;                         // slot 10
    // The engine's error number of the last compile; 0 after a successful one.
    virtual std::int32_t getErrorCode() = 0;                           // slot 11
};

} // namespace regex

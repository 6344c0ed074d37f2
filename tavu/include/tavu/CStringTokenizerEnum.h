#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstddef>

namespace tavu {

// Splits a text at one separator character: "a,,b" at "," gives a, an empty field and b; a
// final separator gives no empty last field and an empty text gives no field. The text ends
// at its first zero character. Used by one thread at a time.
class CStringTokenizerEnum : public CObject {
public:
    CStringTokenizerEnum(const String& text, wchar_t separator);

    bool hasMoreElements() const { return cursor_ < end_; }
    // The next field, a new string; an empty field is the empty string, not the null one.
    // Past the last field the null string.
    String nextElement();

private:
    wchar_t separator_;
    // The text in UTF-16 with a terminator: the same object as the caller's when it already
    // is, so that nothing is copied before the fields are.
    String source_;
    const wchar_t* text_;
    std::size_t cursor_ = 0;
    std::size_t end_ = 0;
};

} // namespace tavu

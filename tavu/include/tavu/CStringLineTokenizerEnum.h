#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstddef>
#include <string>

namespace tavu {

// Splits a text into lines at line feeds. Carriage returns are dropped, never taken as
// separators; a final line feed ends the last line without opening an empty one.
class CStringLineTokenizerEnum : public CObject {
public:
    // Keeps a private copy of text up to its first NUL, without carriage returns.
    explicit CStringLineTokenizerEnum(const String& text);

    bool hasMoreElements() const;
    // The next line without its line feed; the empty string once no line is left.
    String nextElement();
    // The lines of the whole text, wherever the cursor is; the cursor does not move.
    std::int32_t countElements() const;
    void rewind();

private:
    std::wstring text_;
    std::size_t cursor_ = 0;
};

} // namespace tavu

#pragma once
#include "tavu/IBase.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// A decoded text handed out line by line. Lines end at line feeds; carriage returns are
// dropped from the lines but kept in getText.
class ITextFileReader : public virtual IBase {
public:
    virtual bool hasMoreLines() = 0;           // slot 0
    // The next line is the first one again.
    virtual void reset() = 0;                  // slot 1
    // The next line without its line end; CException once no line is left.
    virtual String readLine() = 0;             // slot 2
    // The remaining lines joined by line feeds (leading empty lines do not show); consumes them.
    virtual String readAll() = 0;              // slot 3
    // The lines of the whole text, wherever the cursor stands.
    virtual std::int32_t getLineCount() = 0;   // slot 4
    // The whole decoded text as it was before splitting.
    virtual String getText() = 0;              // slot 5
};

} // namespace tavu

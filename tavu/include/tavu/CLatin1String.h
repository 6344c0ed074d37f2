#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in Latin-1, one byte per character.
class CLatin1String : public CString {
public:
    // length -1: zero-terminated text.
    CLatin1String(const char* text, std::int32_t length, StorageMode mode)
        : CString(text, length, length, length < 0, getLatin1CharEncoding().get(), mode) {}
    explicit CLatin1String(IString* source) : CString(TranscodeTag{}, source, getLatin1CharEncoding().get()) {}
};

} // namespace tavu

#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in UTF-16 built from wchar_t text, ready for wide platform calls.
class CWCharString : public CString {
public:
    // byteLength -1: zero-terminated text. charCount -1: counted by the encoding.
    CWCharString(const wchar_t* text, std::int32_t byteLength, std::int32_t charCount, StorageMode mode)
        : CString(text, byteLength, charCount, byteLength < 0, getUTF16CharEncoding().get(), mode) {}
    explicit CWCharString(IString* source) : CString(TranscodeTag{}, source, getUTF16CharEncoding().get()) {}
};

} // namespace tavu

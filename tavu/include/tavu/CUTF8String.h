#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in UTF-8.
class CUTF8String : public CString {
public:
    // byteLength -1: zero-terminated text. charCount -1: counted by the encoding.
    CUTF8String(const std::uint8_t* data, std::int32_t byteLength, std::int32_t charCount, StorageMode mode)
        : CString(data, byteLength, charCount, byteLength < 0, getUTF8CharEncoding().get(), mode) {}
    explicit CUTF8String(IString* source) : CString(TranscodeTag{}, source, getUTF8CharEncoding().get()) {}
};

} // namespace tavu

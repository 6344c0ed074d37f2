#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in the system's ANSI code page, one byte per character as far as decoding goes.
class CCPString : public CString {
public:
    // byteLength -1: zero-terminated text. charCount -1: counted by the encoding.
    CCPString(const std::uint8_t* data, std::int32_t byteLength, std::int32_t charCount, StorageMode mode)
        : CString(data, byteLength, charCount, byteLength < 0, getCPCharEncoding().get(), mode) {}
    explicit CCPString(IString* source) : CString(TranscodeTag{}, source, getCPCharEncoding().get()) {}
};

} // namespace tavu

#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in UTF-16 built from raw bytes (machine byte order).
class CUTF16String : public CString {
public:
    // byteLength -1: zero-terminated text. charCount -1: counted by the encoding.
    CUTF16String(const std::uint8_t* data, std::int32_t byteLength, std::int32_t charCount, StorageMode mode)
        : CString(data, byteLength, charCount, byteLength < 0, getUTF16CharEncoding().get(), mode) {}
};

} // namespace tavu

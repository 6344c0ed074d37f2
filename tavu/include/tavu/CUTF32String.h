#pragma once
#include "tavu/CString.h"
#include "tavu/charEncodings.h"

namespace tavu {

// Text in UTF-32 (machine byte order), one unit per character.
class CUTF32String : public CString {
public:
    // charCount -1: zero-terminated text.
    CUTF32String(const std::uint32_t* text, std::int32_t charCount, StorageMode mode)
        : CString(text, charCount < 0 ? -1 : charCount * 4, charCount, charCount < 0, getUTF32CharEncoding().get(), mode) {}
};

} // namespace tavu

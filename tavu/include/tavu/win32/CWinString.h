#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"
#include "tavu/win32/wbemApi.h"

namespace tavu::win32 {

// Owns one COM text made from a string, for the COM calls that want a BSTR.
class CWinString : public CObject {
public:
    // A copy of the wide form; a null string gives a null text. Throws std::bad_alloc when
    // the text cannot be made.
    explicit CWinString(const String& text);
    ~CWinString() override;
    CWinString(const CWinString&) = delete;
    CWinString& operator=(const CWinString&) = delete;

    BSTR get() const { return text_; }

private:
    BSTR text_ = nullptr;
};

} // namespace tavu::win32

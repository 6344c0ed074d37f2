#pragma once
// Message texts by key. Every user-visible text of the library is looked up by a key such as
// "tavu.CFileNotFoundError.Desc" with its English default, so that a translation can replace
// it; placeholders such as %FILE% stay in the text for the caller to fill in.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

class IStringLocalizer : public virtual IBase {
public:
    // Removes every text; the fallback stays.
    virtual void clear() = 0;                                                          // slot 0
    // Keys this localizer lacks go to the fallback (null: none). It takes its own
    // reference. A chain that leads back to a localizer in it reads as ending there.
    virtual void setFallback(IStringLocalizer* fallback) = 0;                          // slot 1
    // Replaces any text of the key. A null text counts as no text.
    virtual void setText(const String& key, const String& text) = 0;                   // slot 2
    // The key's text (keys compare exactly), else the fallback's answer, else defaultText.
    virtual String localize(const String& key, const String& defaultText) = 0;         // slot 3
};

// Hands the first reference of a new localizer with no texts and no fallback to `out`.
void createStringLocalizer(P<IStringLocalizer>& out);

// The process-wide localizer behind tavu::localize, made on first use and kept by the
// registry; the returned pointer is the registry's own (copy it to keep a reference). Fill
// it to translate the library's messages.
P<IStringLocalizer>& getStringLocalizer();

} // namespace tavu

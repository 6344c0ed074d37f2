#pragma once
#include "tavu/CObject.h"
#include "tavu/CValueList.h"
#include "tavu/IMutex.h"
#include "tavu/IStringLocalizer.h"

namespace tavu {

// A key-to-text table with an optional fallback. Every operation holds the localizer's
// re-entrant mutex for its whole work, the fallback's lookup included, so the table and the
// fallback never change under a lookup.
class CStringLocalizer : public CObject, public virtual IStringLocalizer {
public:
    CStringLocalizer();

    void clear() override;
    void setFallback(IStringLocalizer* fallback) override;
    void setText(const String& key, const String& text) override;
    String localize(const String& key, const String& defaultText) override;

private:
    CValueList texts_;
    P<IStringLocalizer> fallback_;
    P<IMutex> mutex_;
    // Set while this localizer's lookup runs. The mutex keeps other threads out, so meeting
    // it set means the fallback chain came back here.
    bool inLookup_ = false;
};

} // namespace tavu

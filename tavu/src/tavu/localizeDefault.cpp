#include "tavu/localize.h"

namespace tavu {

// Until texts can be registered, every key reads as its English default.
String localize(const String&, const String& defaultText)
{
    return defaultText;
}

} // namespace tavu

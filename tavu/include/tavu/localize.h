#pragma once
#include "tavu/String.h"

namespace tavu {

// The text registered for key in the current language, else defaultText.
String localize(const String& key, const String& defaultText);

} // namespace tavu

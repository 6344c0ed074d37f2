#pragma once
// Short ways to a new CURI from decoded components; absent components are the null string.
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

// An empty scheme gives a relative reference.
P<IURI> makeURI(const char* scheme, const String& path);
P<IURI> makeURI(const char* scheme, const String& path, const char* host, const char* port, const char* userInfo,
                const char* query);
P<IURI> makeURI(const char* scheme, const String& path, const char* host, const char* port, const char* userInfo,
                const char* query, const String& fragment);
// The reference text resolved against base.
P<IURI> makeURI(const String& text, const IURI& base);

} // namespace tavu

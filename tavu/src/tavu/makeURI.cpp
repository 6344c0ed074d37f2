#include "tavu/makeURI.h"

#include "tavu/CURI.h"

namespace tavu {

namespace {

// A null or empty narrow text is an absent component.
String component(const char* text)
{
    return text && *text ? String(text) : String();
}

} // namespace

P<IURI> makeURI(const char* scheme, const String& path)
{
    return makeURI(scheme, path, nullptr, nullptr, nullptr, nullptr, String());
}

P<IURI> makeURI(const char* scheme, const String& path, const char* host, const char* port, const char* userInfo,
                const char* query)
{
    return makeURI(scheme, path, host, port, userInfo, query, String());
}

P<IURI> makeURI(const char* scheme, const String& path, const char* host, const char* port, const char* userInfo,
                const char* query, const String& fragment)
{
    return P<IURI>::adopt(new CURI(component(scheme), path, component(host), component(port), component(userInfo),
                                   component(query), fragment));
}

P<IURI> makeURI(const String& text, const IURI& base)
{
    return P<IURI>::adopt(new CURI(base, text));
}

} // namespace tavu

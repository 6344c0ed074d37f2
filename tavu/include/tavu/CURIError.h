#pragma once
#include "tavu/CError.h"
#include "tavu/IURI.h"
#include "tavu/P.h"

namespace tavu {

// An error about a URI, which it keeps as a copy (null when none was given). In a given
// message every %URI% becomes the URI's text, or "<uri unknown>".
class CURIError : public CError {
public:
    CURIError(const String& message, const IURI* uri);

    virtual P<IURI> getURI() const;

protected:
    // The text that names the URI to a person.
    static String displayText(const IURI* uri);

    P<IURI> uri_;
};

} // namespace tavu

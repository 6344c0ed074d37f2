#pragma once
// Where URIs of the scheme "file" (or without scheme) become Windows paths and back.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

class IURI;

class IPathes : public virtual IBase {
public:
    // The Windows path of a "file" URI or one without scheme, in the "\\?\" form from 240
    // characters on. A long path that cannot take that form throws CError. Other schemes give
    // their text when textForOtherSchemes is true, else the empty string.
    virtual String toWindowsPath(const IURI& uri, bool textForOtherSchemes) = 0;  // slot 0
    // A "file" URI for a drive or UNC path (long forms understood), else a relative one.
    virtual P<IURI> toURI(const String& path) = 0;                               // slot 1
    virtual bool isRelative(const String& path) = 0;                             // slot 2
    virtual String getSeparator() = 0;                                           // slot 3
    // Whether a file of that name can be opened; folders give false.
    virtual bool exists(const IURI& uri) = 0;                                    // slot 4
    // Appends each forbidden character found to `found` (", " between them).
    virtual bool isValidFileName(const String& name, String& found) = 0;         // slot 5
    // Whether the item is the folder itself or lies in it.
    virtual bool isInside(const IURI& item, const IURI& folder) = 0;             // slot 6
    virtual String expandEnvironmentStrings(const String& text) = 0;             // slot 7
    virtual String unexpandEnvironmentStrings(const String& path) = 0;           // slot 8
};

// Hands the first reference of a new platform paths object to `out`.
void createPathes(P<IPathes>& out);

// The registry's paths object, made on first use. The returned pointer is the registry's own
// and stays valid until the registry is torn down.
P<IPathes>& getPathes();

} // namespace tavu

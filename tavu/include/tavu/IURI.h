#pragma once
// A URI in the manner of RFC 2396: scheme, scheme-specific part, authority (user info,
// host, port), path, query and fragment, each kept escaped ("raw") and decoded.
//
// Absent and empty differ: a component the text does not contain is the null string
// (isNull true); one it contains without characters is a present empty string. Every has
// operation tests presence, never length.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class IEnum;

class IURI : public virtual IBase {
public:
    // No scheme, user info, host, port text, query or fragment, and an absent or empty path.
    virtual bool isEmpty() const = 0;                                     // slot 0
    // True exactly when there is no scheme.
    virtual bool isRelative() const = 0;                                  // slot 1
    // False only for an opaque URI (a scheme whose specific part does not begin with "/").
    virtual bool isHierarchical() const = 0;                              // slot 2
    // The decoded path is present and ends with "/".
    virtual bool isFolder() const = 0;                                    // slot 3
    virtual bool hasScheme() const = 0;                                   // slot 4
    // False without a scheme; else the scheme equals the argument ignoring case.
    virtual bool isScheme(const String& scheme) const = 0;                // slot 5
    virtual String getScheme() const = 0;                                 // slot 6
    virtual String getSchemeSpecificPart() const = 0;                     // slot 7
    virtual String getRawSchemeSpecificPart() const = 0;                  // slot 8
    virtual bool hasAuthority() const = 0;                                // slot 9
    virtual String getAuthority() const = 0;                              // slot 10
    virtual String getRawAuthority() const = 0;                           // slot 11
    virtual bool hasUserInfo() const = 0;                                 // slot 12
    virtual String getUserInfo() const = 0;                               // slot 13
    virtual String getRawUserInfo() const = 0;                            // slot 14
    virtual bool hasHost() const = 0;                                     // slot 15
    // The host as written: it has one form only and is never decoded.
    virtual String getHost() const = 0;                                   // slot 16
    virtual bool hasPort() const = 0;                                     // slot 17
    virtual String getPortText() const = 0;                               // slot 18
    // -1 when there is no port.
    virtual std::int32_t getPort() const = 0;                             // slot 19
    virtual bool hasPath() const = 0;                                     // slot 20
    // Decoded, with "." and ".." segments removed after parsing.
    virtual String getPath() const = 0;                                   // slot 21
    virtual String getRawPath() const = 0;                                // slot 22
    virtual bool hasFileName() const = 0;                                 // slot 23
    virtual String getFileName() const = 0;                               // slot 24
    virtual String getRawFileName() const = 0;                            // slot 25
    virtual bool hasName() const = 0;                                     // slot 26
    // The file name, or for a folder path its last folder name without the "/".
    virtual String getName() const = 0;                                   // slot 27
    virtual String getRawName() const = 0;                                // slot 28
    // Without an extension true only for an empty argument; else the extension (with its
    // dot) equals the argument ignoring case.
    virtual bool isExtension(const String& extension) const = 0;          // slot 29
    virtual bool hasExtension() const = 0;                                // slot 30
    virtual String getExtension() const = 0;                              // slot 31
    virtual String getRawExtension() const = 0;                           // slot 32
    virtual bool hasFolderPart() const = 0;                               // slot 33
    virtual String getFolderPart() const = 0;                             // slot 34
    virtual String getRawFolderPart() const = 0;                          // slot 35
    // Null without a folder part; keeps scheme, authority, query and fragment.
    virtual P<IURI> getParent() const = 0;                                // slot 36
    // A copy when this is a folder, else the parent, else null.
    virtual P<IURI> getFolder() const = 0;                                // slot 37
    virtual bool hasQuery() const = 0;                                    // slot 38
    virtual String getQuery() const = 0;                                  // slot 39
    virtual String getRawQuery() const = 0;                               // slot 40
    // The names of the "&"-separated parameters of the decoded query, in order, duplicates
    // kept.
    virtual P<IEnum> getQueryParameterNames() const = 0;                  // slot 41
    // The value of the first parameter whose name matches ignoring case; absent when none.
    virtual String getQueryParameter(const String& name) const = 0;       // slot 42
    virtual bool hasFragment() const = 0;                                 // slot 43
    virtual String getFragment() const = 0;                               // slot 44
    virtual String getRawFragment() const = 0;                            // slot 45
    // The decoded path is exactly "/".
    virtual bool isRoot() const = 0;                                      // slot 46
    // The decoded folder part is exactly "/".
    virtual bool isInRoot() const = 0;                                    // slot 47
    // Makes this reference absolute against base (RFC 2396 section 5.2).
    virtual void resolve(const IURI& base) = 0;                           // slot 48
    // Turns this URI into a reference relative to base; unchanged when the schemes differ
    // or nothing is shared.
    virtual void makeRelative(const IURI& base) = 0;                      // slot 49
    virtual P<IURI> clone() const = 0;                                    // slot 50
    // The text form with every character from U+0080 on as escapes of its UTF-8 bytes.
    virtual String toASCIIString() const = 0;                             // slot 51
    virtual String toUTF8String() const = 0;                              // slot 52
    // False for null; else as the next one.
    virtual bool equals(const IURI* other) const = 0;                     // slot 53
    // The two text forms are equal, character for character.
    virtual bool equals(const IURI& other) const = 0;                     // slot 54
    virtual bool isEqualTo(const IURI& other) const = 0;                  // slot 55
};

} // namespace tavu

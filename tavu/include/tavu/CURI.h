#pragma once
#include "tavu/CObject.h"
#include "tavu/IURI.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavu {

// The one implementation of IURI: a value that splits a text in the manner of RFC 2396 and
// keeps every component both escaped ("raw") and decoded. It gives no scheme a meaning of
// its own: drive letters, backslashes and UNC names are not its business. After
// construction only assignment, resolve, makeRelative and setQuery change it.
class CURI : public CObject, public virtual IURI {
public:
    // The empty URI: every component absent, port -1, relative and hierarchical.
    CURI();
    // Parses a text; never fails (malformed escapes stay as written).
    explicit CURI(const String& text);
    CURI(const CURI& source);
    explicit CURI(const IURI& source);
    // The reference made absolute against base.
    CURI(const IURI& base, const IURI& reference);
    // The reference text, parsed, made absolute against base.
    CURI(const IURI& base, const String& reference);
    // From decoded components, each absent or present; each is escaped with the set of its
    // component. A present port that is not a number throws CParseError.
    CURI(const String& scheme, const String& path, const String& host, const String& port,
         const String& userInfo, const String& query, const String& fragment);

    // Copies every field through source's getters, so nothing is decoded again.
    void assign(const IURI& source);
    CURI& operator=(const IURI& source);
    CURI& operator=(const CURI& source);

    // Sets the decoded query (null removes it); the raw query is its escaping.
    void setQuery(const String& query);

    // The "%XX" escapes of the code point's UTF-8 bytes, upper-case digits.
    static String escapeCodePoint(std::uint32_t codePoint);

    // The character sets a component keeps unescaped besides the unreserved characters.
    static const wchar_t* const UserInfoChars;
    static const wchar_t* const PathChars;
    static const wchar_t* const QueryChars;

    // Escaping with an allowed set (or none): ASCII characters that are neither unreserved
    // nor allowed become "%XX"; others are kept. Returns text itself when nothing changes.
    static String escape(const String& text, const wchar_t* allowed);
    // Decoding of every escape whose code is at least minimum; UTF-8 sequences of escapes
    // become one character, a lone byte its Latin-1 character, %00 nothing. A produced "%" is
    // never read again. Null stays null; text itself is returned when nothing changes.
    static String unescape(const String& text, std::uint32_t minimum);
    // Every character from U+0080 on as the escapes of its UTF-8 bytes.
    static String escapeNonASCII(const String& text);
    // Removes complete "." and ".." segments; leading ".." and "/.." at the root stay.
    static void removeDotSegments(String& path);
    // The base path up to its last "/", then the reference path, without dot segments.
    static String mergePaths(const String& basePath, const String& referencePath);

    // IBase: the text form.
    String toString() const override;

    // IURI
    bool isEmpty() const override;
    bool isRelative() const override;
    bool isHierarchical() const override;
    bool isFolder() const override;
    bool hasScheme() const override;
    bool isScheme(const String& scheme) const override;
    String getScheme() const override;
    String getSchemeSpecificPart() const override;
    String getRawSchemeSpecificPart() const override;
    bool hasAuthority() const override;
    String getAuthority() const override;
    String getRawAuthority() const override;
    bool hasUserInfo() const override;
    String getUserInfo() const override;
    String getRawUserInfo() const override;
    bool hasHost() const override;
    String getHost() const override;
    bool hasPort() const override;
    String getPortText() const override;
    std::int32_t getPort() const override;
    bool hasPath() const override;
    String getPath() const override;
    String getRawPath() const override;
    bool hasFileName() const override;
    String getFileName() const override;
    String getRawFileName() const override;
    bool hasName() const override;
    String getName() const override;
    String getRawName() const override;
    bool isExtension(const String& extension) const override;
    bool hasExtension() const override;
    String getExtension() const override;
    String getRawExtension() const override;
    bool hasFolderPart() const override;
    String getFolderPart() const override;
    String getRawFolderPart() const override;
    P<IURI> getParent() const override;
    P<IURI> getFolder() const override;
    bool hasQuery() const override;
    String getQuery() const override;
    String getRawQuery() const override;
    P<IEnum> getQueryParameterNames() const override;
    String getQueryParameter(const String& name) const override;
    bool hasFragment() const override;
    String getFragment() const override;
    String getRawFragment() const override;
    bool isRoot() const override;
    bool isInRoot() const override;
    void resolve(const IURI& base) override;
    void makeRelative(const IURI& base) override;
    P<IURI> clone() const override;
    String toASCIIString() const override;
    String toUTF8String() const override;
    bool equals(const IURI* other) const override;
    bool equals(const IURI& other) const override;
    bool isEqualTo(const IURI& other) const override;

private:
    void clear();
    void parse(const String& text);
    void splitSchemeSpecificPart(const std::wstring& ssp);
    void splitAuthority();
    void computePathParts();
    void decodeComponents();
    void decodePathParts();
    void rebuildSchemeSpecificPart();
    std::wstring textForm() const;
    static std::vector<std::wstring> pathSegments(const IURI& uri);

    String scheme_;
    String rawSchemeSpecificPart_;
    String schemeSpecificPart_;
    String rawAuthority_;
    String authority_;
    String rawUserInfo_;
    String userInfo_;
    String host_;
    String portText_;
    std::int32_t port_ = -1;
    String rawPath_;
    String path_;
    String rawFileName_;
    String fileName_;
    String rawName_;
    String name_;
    String rawExtension_;
    String extension_;
    String rawFolderPart_;
    String folderPart_;
    String rawQuery_;
    String query_;
    String rawFragment_;
    String fragment_;
    bool relative_ = true;
    bool hierarchical_ = true;
};

} // namespace tavu

#include "tavu/CURI.h"

#include "tavu/CArray.h"
#include "tavu/CParseError.h"
#include "tavu/IEnum.h"
#include "tavu/numberConv.h"
#include "tavu/stringConv.h"

#include <cwctype>

namespace tavu {

// The work is done on UTF-16 copies of the components; the fields stay strings so that the
// getters hand out counted references, never copies.
namespace {

using Wide = std::wstring;
using OptWide = std::optional<std::wstring>;

constexpr std::size_t npos = Wide::npos;
constexpr std::uint32_t DecodeAll = 0;
constexpr std::uint32_t DecodeNonASCII = 0x80;
constexpr std::int32_t NoPort = -1;
constexpr int MaxUtf8Bytes = 4;

OptWide wide(const String& s)
{
    if (s.isNull()) return std::nullopt;
    String w = toWChar(s);
    return Wide(wideText(w), static_cast<std::size_t>(w.byteLength() / 2));
}

Wide wideOrEmpty(const String& s)
{
    OptWide w = wide(s);
    return w ? *w : Wide();
}

// A present string, empty or not (the pointer of an empty std::wstring is never null).
String present(const Wide& w)
{
    return fromWChar(w.c_str(), static_cast<std::int32_t>(w.size()));
}

String fromOpt(const OptWide& w)
{
    return w ? present(*w) : String();
}

bool isUnreserved(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) return true;
    switch (c) {
    case L'-': case L'_': case L'.': case L'!': case L'~': case L'*': case L'\'': case L'(': case L')':
        return true;
    default:
        return false;
    }
}

bool inSet(wchar_t c, const wchar_t* set)
{
    if (!set) return false;
    for (const wchar_t* p = set; *p; ++p)
        if (*p == c) return true;
    return false;
}

int hexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

void appendHexByte(Wide& out, unsigned byte)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    out += L'%';
    out += digits[(byte >> 4) & 0xF];
    out += digits[byte & 0xF];
}

// The byte of the escape at i, or -1 (no "%", too short, not two hex digits).
int decodeEscapeAt(const Wide& t, std::size_t i)
{
    if (i + 2 >= t.size()) return -1;
    if (t[i] != L'%') return -1;
    int hi = hexValue(t[i + 1]);
    int lo = hexValue(t[i + 2]);
    if (hi < 0 || lo < 0) return -1;
    return hi * 16 + lo;
}

// Length of the UTF-8 sequence a lead byte announces (2 to 4); -1 for a continuation byte
// or an invalid lead byte.
int utf8SequenceLength(int lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return -1;
}

// Decodes a complete, valid, shortest-form UTF-8 sequence; -1 otherwise.
long decodeUtf8(const int* bytes, int n)
{
    std::uint32_t cp = static_cast<std::uint32_t>(bytes[0]) & (0xFFu >> (n + 1));
    for (int k = 1; k < n; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (static_cast<std::uint32_t>(bytes[k]) & 0x3F);
    }
    static const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return static_cast<long>(cp);
}

int encodeUtf8(std::uint32_t cp, unsigned char* out)
{
    if (cp < 0x80) { out[0] = static_cast<unsigned char>(cp); return 1; }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

void appendCodePoint(Wide& out, std::uint32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (cp >> 10));
        out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

bool escapeWide(const Wide& text, const wchar_t* allowed, Wide& out)
{
    bool changed = false;
    out.clear();
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (inSet(c, allowed) || c >= 0x80 || isUnreserved(c)) {
            out += c;
        } else {
            appendHexByte(out, static_cast<unsigned>(c));
            changed = true;
        }
    }
    return changed;
}

bool unescapeWide(const Wide& text, std::uint32_t minimum, Wide& out)
{
    bool changed = false;
    out.clear();
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        int v = decodeEscapeAt(text, i);
        if (v < 0) {
            out += text[i++];
            continue;
        }
        std::uint32_t code = static_cast<std::uint32_t>(v);
        std::size_t length = 3;
        if (v >= 0x80) {
            int n = utf8SequenceLength(v);
            if (n > 1) {
                int bytes[MaxUtf8Bytes] = {v, 0, 0, 0};
                bool complete = true;
                for (int k = 1; k < n && complete; ++k) {
                    bytes[k] = decodeEscapeAt(text, i + 3 * k);
                    complete = bytes[k] >= 0;
                }
                long cp = complete ? decodeUtf8(bytes, n) : -1;
                if (cp >= 0) {
                    code = static_cast<std::uint32_t>(cp);
                    length = 3 * static_cast<std::size_t>(n);
                }
            }
        }
        if (code >= minimum) {
            if (code != 0) appendCodePoint(out, code);
            i += length;
            changed = true;
        } else {
            // The escape stays; its digits are then read as ordinary characters.
            out += text[i++];
        }
    }
    return changed;
}

// One pass over the segments instead of searching the text again after every removal, so
// that a path of many dot segments costs linear time. Single dots go first: every "."
// segment is dropped with the "/" after it, a final one leaves the "/" before it. Then each
// ".." takes the segment before it along, unless nothing removable stands before it: a
// leading "..", a ".." after kept ones, or one right after the root "/" stays.
void removeDotSegmentsWide(Wide& path)
{
    if (path.find(L'.') == npos) return;
    std::vector<Wide> segments;
    std::size_t from = 0;
    for (;;) {
        std::size_t slash = path.find(L'/', from);
        if (slash == npos) {
            segments.push_back(path.substr(from));
            break;
        }
        segments.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    std::vector<Wide> undotted;
    undotted.reserve(segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (segments[k] != L".") undotted.push_back(std::move(segments[k]));
        else if (k + 1 == segments.size()) undotted.emplace_back();
    }
    std::vector<Wide> kept;
    kept.reserve(undotted.size());
    std::size_t fixed = 0;  // kept segments that no ".." may remove
    for (std::size_t k = 0; k < undotted.size(); ++k) {
        bool last = k + 1 == undotted.size();
        if (undotted[k] != L"..") {
            // An empty first segment is the root "/", which a ".." cannot climb above.
            if (kept.empty() && undotted[k].empty() && !last) fixed = 1;
            kept.push_back(std::move(undotted[k]));
        } else if (kept.size() > fixed) {
            kept.pop_back();
            if (last) kept.emplace_back();
        } else {
            kept.push_back(std::move(undotted[k]));
            fixed = kept.size();
        }
    }
    Wide out;
    out.reserve(path.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k) out += L'/';
        out += kept[k];
    }
    path.swap(out);
}

Wide mergePathsWide(const OptWide& base, const OptWide& reference)
{
    if (!base) return reference ? *reference : Wide();
    std::size_t slash = base->rfind(L'/');
    Wide merged = slash == npos ? Wide() : base->substr(0, slash + 1);
    if (reference) merged += *reference;
    removeDotSegmentsWide(merged);
    return merged;
}

// Folded as every string folds, whatever the C library's locale knows of letters.
bool equalsIgnoreCase(const String& a, const String& b)
{
    return a->equalsIgnoreCase(b.get(), 0, -1);
}

// Splits at every separator; an empty field between two separators is kept, nothing after
// a final separator is produced.
std::vector<Wide> splitFields(const Wide& text, wchar_t separator)
{
    std::vector<Wide> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

String unescapeString(const String& text)
{
    return CURI::unescape(text, DecodeAll);
}

} // namespace

const wchar_t* const CURI::UserInfoChars = L";:,&=+$";
const wchar_t* const CURI::PathChars = L";:,/@&=+$";
const wchar_t* const CURI::QueryChars = L";:,/?@&=+$";

CURI::CURI() = default;

CURI::CURI(const String& text)
{
    parse(text);
}

CURI::CURI(const CURI& source) : CObject()
{
    assign(source);
}

CURI::CURI(const IURI& source)
{
    assign(source);
}

CURI::CURI(const IURI& base, const IURI& reference)
{
    assign(reference);
    resolve(base);
}

CURI::CURI(const IURI& base, const String& reference)
{
    parse(reference);
    resolve(base);
}

CURI::CURI(const String& scheme, const String& path, const String& host, const String& port,
           const String& userInfo, const String& query, const String& fragment)
{
    scheme_ = scheme;
    relative_ = scheme.isNull();
    hierarchical_ = true;
    if (!userInfo.isNull()) rawUserInfo_ = escape(userInfo, UserInfoChars);
    host_ = host;
    portText_ = port;
    port_ = NoPort;
    if (!port.isNull()) {
        Wide digits = wideOrEmpty(port);
        if (digits.empty()) throw CParseError("Error parsing integer.");
        std::uint64_t value = 0;
        for (wchar_t c : digits) {
            if (c < L'0' || c > L'9') throw CParseError("Error parsing integer.");
            value = value * 10 + static_cast<unsigned>(c - L'0');
            if (value > 0xFFFFFFFFull) throw CParseError("Error parsing integer.");
        }
        port_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    if (!rawUserInfo_.isNull() || !host_.isNull() || !portText_.isNull()) {
        Wide authority;
        if (!rawUserInfo_.isNull()) authority += wideOrEmpty(rawUserInfo_) + L"@";
        if (!host_.isNull()) authority += wideOrEmpty(host_);
        if (!portText_.isNull()) authority += L":" + wideOrEmpty(portText_);
        rawAuthority_ = present(authority);
    }
    if (!path.isNull()) {
        Wide p = wideOrEmpty(path);
        if (!host_.isNull() && (p.empty() || p[0] != L'/')) p.insert(0, 1, L'/');
        Wide escaped;
        escapeWide(p, PathChars, escaped);
        removeDotSegmentsWide(escaped);
        rawPath_ = present(escaped);
    }
    if (!query.isNull()) rawQuery_ = escape(query, QueryChars);
    if (!fragment.isNull()) rawFragment_ = escape(fragment, QueryChars);
    computePathParts();
    rebuildSchemeSpecificPart();
    decodeComponents();
}

void CURI::clear()
{
    *this = CURI();
}

void CURI::assign(const IURI& source)
{
    if (&source == this) return;
    scheme_ = source.getScheme();
    rawSchemeSpecificPart_ = source.getRawSchemeSpecificPart();
    schemeSpecificPart_ = source.getSchemeSpecificPart();
    rawAuthority_ = source.getRawAuthority();
    authority_ = source.getAuthority();
    rawUserInfo_ = source.getRawUserInfo();
    userInfo_ = source.getUserInfo();
    host_ = source.getHost();
    portText_ = source.getPortText();
    port_ = source.getPort();
    rawPath_ = source.getRawPath();
    path_ = source.getPath();
    rawFileName_ = source.getRawFileName();
    fileName_ = source.getFileName();
    rawName_ = source.getRawName();
    name_ = source.getName();
    rawExtension_ = source.getRawExtension();
    extension_ = source.getExtension();
    rawFolderPart_ = source.getRawFolderPart();
    folderPart_ = source.getFolderPart();
    rawQuery_ = source.getRawQuery();
    query_ = source.getQuery();
    rawFragment_ = source.getRawFragment();
    fragment_ = source.getFragment();
    relative_ = source.isRelative();
    hierarchical_ = source.isHierarchical();
}

CURI& CURI::operator=(const IURI& source)
{
    assign(source);
    return *this;
}

CURI& CURI::operator=(const CURI& source)
{
    if (&source == this) return *this;
    scheme_ = source.scheme_;
    rawSchemeSpecificPart_ = source.rawSchemeSpecificPart_;
    schemeSpecificPart_ = source.schemeSpecificPart_;
    rawAuthority_ = source.rawAuthority_;
    authority_ = source.authority_;
    rawUserInfo_ = source.rawUserInfo_;
    userInfo_ = source.userInfo_;
    host_ = source.host_;
    portText_ = source.portText_;
    port_ = source.port_;
    rawPath_ = source.rawPath_;
    path_ = source.path_;
    rawFileName_ = source.rawFileName_;
    fileName_ = source.fileName_;
    rawName_ = source.rawName_;
    name_ = source.name_;
    rawExtension_ = source.rawExtension_;
    extension_ = source.extension_;
    rawFolderPart_ = source.rawFolderPart_;
    folderPart_ = source.folderPart_;
    rawQuery_ = source.rawQuery_;
    query_ = source.query_;
    rawFragment_ = source.rawFragment_;
    fragment_ = source.fragment_;
    relative_ = source.relative_;
    hierarchical_ = source.hierarchical_;
    return *this;
}

void CURI::setQuery(const String& query)
{
    query_ = query;
    rawQuery_ = query.isNull() ? String() : escape(query, QueryChars);
    rebuildSchemeSpecificPart();
}

void CURI::parse(const String& text)
{
    clear();
    Wide t = wideOrEmpty(text);
    // Escaped non-ASCII characters become literal before splitting, so that %C3%A4 and the
    // literal character give the same raw forms.
    Wide decoded;
    if (unescapeWide(t, DecodeNonASCII, decoded)) t.swap(decoded);

    std::size_t delimiter = t.find_first_of(L":/?#");
    Wide ssp;
    if (delimiter != npos && t[delimiter] == L':') {
        scheme_ = present(t.substr(0, delimiter));
        ssp = t.substr(delimiter + 1);
        relative_ = false;
    } else {
        ssp = t;
        relative_ = true;
    }
    rawSchemeSpecificPart_ = present(ssp);
    splitSchemeSpecificPart(ssp);
    computePathParts();
    decodeComponents();
    if (!path_.isNull()) removeDotSegments(path_);
}

void CURI::splitSchemeSpecificPart(const Wide& s)
{
    auto at = [&s](std::size_t i) -> wchar_t { return i < s.size() ? s[i] : L'\0'; };
    if (!scheme_.isNull() && at(0) != L'/') {
        hierarchical_ = false;
        rawPath_ = present(s);
        return;
    }
    hierarchical_ = true;
    std::size_t cursor = 0;
    bool networkPath = at(0) == L'/' && at(1) == L'/';
    if (networkPath) {
        std::size_t end = s.find_first_of(L"/?#", 2);
        if (end == npos) end = s.size();
        rawAuthority_ = present(s.substr(2, end - 2));
        cursor = end;
        splitAuthority();
    }
    if (at(cursor) == L'/' || (scheme_.isNull() && !networkPath && at(0) != L'/')) {
        std::size_t end = s.find_first_of(L"?#", cursor);
        if (end == npos) end = s.size();
        if (end > cursor) rawPath_ = present(s.substr(cursor, end - cursor));
        cursor = end;
    }
    if (at(cursor) == L'?') {
        std::size_t end = s.find(L'#', cursor + 1);
        if (end == npos) end = s.size();
        rawQuery_ = present(s.substr(cursor + 1, end - cursor - 1));
        cursor = end;
    }
    if (at(cursor) == L'#') rawFragment_ = present(s.substr(cursor + 1));
}

void CURI::splitAuthority()
{
    rawUserInfo_ = String();
    host_ = String();
    portText_ = String();
    port_ = NoPort;
    OptWide a = wide(rawAuthority_);
    if (!a) return;
    std::size_t hostStart = 0;
    std::size_t at = a->find(L'@');
    OptWide userInfo;
    if (at != npos) {
        userInfo = a->substr(0, at);
        hostStart = at + 1;
    }
    std::size_t last = a->find_last_of(L":]");
    OptWide host;
    OptWide portText;
    if (last != npos && last >= hostStart && (*a)[last] == L':') {
        host = a->substr(hostStart, last - hostStart);
        portText = a->substr(last + 1);
    } else {
        host = a->substr(hostStart);
    }
    if (portText) {
        bool digits = !portText->empty();
        for (wchar_t c : *portText) digits = digits && std::iswdigit(c);
        if (!digits) return;  // the whole text stays in the raw authority only
        // Digits of other scripts pass the test above; only the number parser knows them for none.
        port_ = tryParseInt32(present(*portText), NoPort, 10);
    }
    rawUserInfo_ = fromOpt(userInfo);
    host_ = fromOpt(host);
    portText_ = fromOpt(portText);
}

void CURI::computePathParts()
{
    rawFileName_ = String();
    rawName_ = String();
    rawExtension_ = String();
    rawFolderPart_ = String();
    OptWide p = wide(rawPath_);
    if (!p) return;
    if (p->empty() || p->back() != L'/') {
        std::size_t slash = p->rfind(L'/');
        Wide file = slash == npos ? *p : p->substr(slash + 1);
        rawFileName_ = present(file);
        rawName_ = rawFileName_;
        std::size_t dot = file.rfind(L'.');
        if (dot != npos) rawExtension_ = present(file.substr(dot));
        if (slash != npos) rawFolderPart_ = present(p->substr(0, slash + 1));
        return;
    }
    if (p->size() == 1) {
        rawFolderPart_ = rawPath_;
        return;
    }
    std::size_t slash = p->rfind(L'/', p->size() - 2);
    if (slash == npos) return;
    rawName_ = present(p->substr(slash + 1, p->size() - slash - 2));
    rawFolderPart_ = present(p->substr(0, slash + 1));
}

void CURI::decodePathParts()
{
    fileName_ = unescapeString(rawFileName_);
    name_ = unescapeString(rawName_);
    extension_ = unescapeString(rawExtension_);
    folderPart_ = unescapeString(rawFolderPart_);
}

void CURI::decodeComponents()
{
    schemeSpecificPart_ = unescapeString(rawSchemeSpecificPart_);
    authority_ = unescapeString(rawAuthority_);
    userInfo_ = unescapeString(rawUserInfo_);
    path_ = unescapeString(rawPath_);
    query_ = unescapeString(rawQuery_);
    fragment_ = unescapeString(rawFragment_);
    decodePathParts();
}

void CURI::rebuildSchemeSpecificPart()
{
    Wide ssp;
    if (!rawAuthority_.isNull()) ssp += L"//" + wideOrEmpty(rawAuthority_);
    if (!rawPath_.isNull()) ssp += wideOrEmpty(rawPath_);
    if (!rawQuery_.isNull()) ssp += L"?" + wideOrEmpty(rawQuery_);
    if (!rawFragment_.isNull()) ssp += L"#" + wideOrEmpty(rawFragment_);
    rawSchemeSpecificPart_ = present(ssp);
    schemeSpecificPart_ = unescapeString(rawSchemeSpecificPart_);
}

Wide CURI::textForm() const
{
    Wide t;
    if (!scheme_.isNull()) t += wideOrEmpty(scheme_) + L":";
    if (!rawAuthority_.isNull()) t += L"//" + wideOrEmpty(rawAuthority_);
    if (!rawPath_.isNull()) t += wideOrEmpty(rawPath_);
    if (!rawQuery_.isNull()) t += L"?" + wideOrEmpty(rawQuery_);
    if (!rawFragment_.isNull()) t += L"#" + wideOrEmpty(rawFragment_);
    return t;
}

String CURI::toString() const
{
    return present(textForm());
}

String CURI::escape(const String& text, const wchar_t* allowed)
{
    if (text.isNull()) return text;
    Wide out;
    if (!escapeWide(wideOrEmpty(text), allowed, out)) return text;
    return present(out);
}

String CURI::unescape(const String& text, std::uint32_t minimum)
{
    if (text.isNull()) return text;
    Wide out;
    if (!unescapeWide(wideOrEmpty(text), minimum, out)) return text;
    return present(out);
}

String CURI::escapeCodePoint(std::uint32_t codePoint)
{
    unsigned char bytes[MaxUtf8Bytes];
    int n = encodeUtf8(codePoint, bytes);
    Wide out;
    for (int k = 0; k < n; ++k) appendHexByte(out, bytes[k]);
    return present(out);
}

String CURI::escapeNonASCII(const String& text)
{
    if (text.isNull()) return text;
    Wide t = wideOrEmpty(text);
    Wide out;
    bool changed = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::uint32_t c = t[i];
        if (c < 0x80) {
            out += t[i];
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(t[i + 1]) - 0xDC00);
            ++i;
        }
        unsigned char bytes[MaxUtf8Bytes];
        int n = encodeUtf8(c, bytes);
        for (int k = 0; k < n; ++k) appendHexByte(out, bytes[k]);
        changed = true;
    }
    return changed ? present(out) : text;
}

void CURI::removeDotSegments(String& path)
{
    if (path.isNull()) return;
    Wide p = wideOrEmpty(path);
    Wide before = p;
    removeDotSegmentsWide(p);
    if (p != before) path = present(p);
}

String CURI::mergePaths(const String& basePath, const String& referencePath)
{
    if (basePath.isNull()) return referencePath;
    return present(mergePathsWide(wide(basePath), wide(referencePath)));
}

std::vector<Wide> CURI::pathSegments(const IURI& uri)
{
    Wide p = wideOrEmpty(uri.getRawPath());
    if (!p.empty() && p[0] == L'/') p.erase(0, 1);
    return splitFields(p, L'/');
}

bool CURI::isEmpty() const
{
    return scheme_.isNull() && userInfo_.isNull() && host_.isNull() && portText_.isNull() &&
           query_.isNull() && fragment_.isNull() && (path_.isNull() || path_.isEmpty());
}

bool CURI::isRelative() const { return relative_; }
bool CURI::isHierarchical() const { return hierarchical_; }

bool CURI::isFolder() const
{
    if (path_.isNull()) return false;
    Wide p = wideOrEmpty(path_);
    return !p.empty() && p.back() == L'/';
}

bool CURI::hasScheme() const { return !scheme_.isNull(); }

bool CURI::isScheme(const String& scheme) const
{
    if (scheme_.isNull()) return false;
    return equalsIgnoreCase(scheme_, scheme);
}

String CURI::getScheme() const { return scheme_; }
String CURI::getSchemeSpecificPart() const { return schemeSpecificPart_; }
String CURI::getRawSchemeSpecificPart() const { return rawSchemeSpecificPart_; }
bool CURI::hasAuthority() const { return !rawAuthority_.isNull(); }
String CURI::getAuthority() const { return authority_; }
String CURI::getRawAuthority() const { return rawAuthority_; }
bool CURI::hasUserInfo() const { return !userInfo_.isNull(); }
String CURI::getUserInfo() const { return userInfo_; }
String CURI::getRawUserInfo() const { return rawUserInfo_; }
bool CURI::hasHost() const { return !host_.isNull(); }
String CURI::getHost() const { return host_; }
bool CURI::hasPort() const { return !portText_.isNull(); }
String CURI::getPortText() const { return portText_; }
std::int32_t CURI::getPort() const { return port_; }
bool CURI::hasPath() const { return !path_.isNull(); }
String CURI::getPath() const { return path_; }
String CURI::getRawPath() const { return rawPath_; }
bool CURI::hasFileName() const { return !fileName_.isNull(); }
String CURI::getFileName() const { return fileName_; }
String CURI::getRawFileName() const { return rawFileName_; }
bool CURI::hasName() const { return !name_.isNull(); }
String CURI::getName() const { return name_; }
String CURI::getRawName() const { return rawName_; }

bool CURI::isExtension(const String& extension) const
{
    if (extension_.isNull()) return extension.length() == 0;
    return equalsIgnoreCase(extension_, extension);
}

bool CURI::hasExtension() const { return !extension_.isNull(); }
String CURI::getExtension() const { return extension_; }
String CURI::getRawExtension() const { return rawExtension_; }
bool CURI::hasFolderPart() const { return !folderPart_.isNull(); }
String CURI::getFolderPart() const { return folderPart_; }
String CURI::getRawFolderPart() const { return rawFolderPart_; }

P<IURI> CURI::getParent() const
{
    if (folderPart_.isNull()) return nullptr;
    return P<IURI>::adopt(new CURI(scheme_, folderPart_, host_, portText_, userInfo_, query_, fragment_));
}

P<IURI> CURI::getFolder() const
{
    if (isFolder()) return clone();
    if (hasFolderPart()) return getParent();
    return nullptr;
}

bool CURI::hasQuery() const { return !query_.isNull(); }
String CURI::getQuery() const { return query_; }
String CURI::getRawQuery() const { return rawQuery_; }

// Parameters are cut from the raw query and each name and value is decoded once, so that
// an escaped "&" or "=" stays inside its value and an escaped "%" stays a "%".
P<IEnum> CURI::getQueryParameterNames() const
{
    P<CArray> names = P<CArray>::adopt(new CArray());
    for (const Wide& field : splitFields(wideOrEmpty(rawQuery_), L'&')) {
        std::size_t equal = field.find(L'=');
        String name = unescapeString(present(equal == npos ? field : field.substr(0, equal)));
        names->append(toWChar(name).get());
    }
    return names->getEnum();
}

String CURI::getQueryParameter(const String& name) const
{
    if (rawQuery_.isNull()) return String();
    for (const Wide& field : splitFields(wideOrEmpty(rawQuery_), L'&')) {
        std::size_t equal = field.find(L'=');
        if (equal == npos) continue;
        if (equalsIgnoreCase(unescapeString(present(field.substr(0, equal))), name))
            return unescapeString(present(field.substr(equal + 1)));
    }
    return String();
}

bool CURI::hasFragment() const { return !fragment_.isNull(); }
String CURI::getFragment() const { return fragment_; }
String CURI::getRawFragment() const { return rawFragment_; }

bool CURI::isRoot() const
{
    return !path_.isNull() && wideOrEmpty(path_) == L"/";
}

bool CURI::isInRoot() const
{
    return !folderPart_.isNull() && wideOrEmpty(folderPart_) == L"/";
}

void CURI::resolve(const IURI& base)
{
    if (!scheme_.isNull()) return;
    if (rawAuthority_.isNull() && rawPath_.isNull() && rawQuery_.isNull()) {
        String rawFragment = rawFragment_;
        String fragment = fragment_;
        assign(base);
        rawFragment_ = rawFragment;
        fragment_ = fragment;
        rebuildSchemeSpecificPart();
    } else {
        if (base.hasScheme()) scheme_ = base.getScheme();
        if (rawAuthority_.isNull()) {
            rawAuthority_ = base.getRawAuthority();
            OptWide path = wide(rawPath_);
            OptWide basePath = wide(base.getRawPath());
            // Neither path: the reference stays without one (a query alone against x://h).
            if ((!path || path->empty() || (*path)[0] != L'/') && (path || basePath))
                rawPath_ = present(mergePathsWide(basePath, path));
        }
        rebuildSchemeSpecificPart();
        splitAuthority();
        computePathParts();
        decodeComponents();
    }
    if (!scheme_.isNull()) relative_ = false;
}

void CURI::makeRelative(const IURI& base)
{
    if (scheme_.isNull()) return;
    OptWide baseScheme = wide(base.getScheme());
    if (!baseScheme || *baseScheme != wideOrEmpty(scheme_)) return;
    std::vector<Wide> mine = pathSegments(*this);
    std::vector<Wide> theirs = pathSegments(base);
    std::size_t shared = 0;
    while (shared < mine.size() && shared < theirs.size() && mine[shared] == theirs[shared]) ++shared;
    if (shared == 0 && wide(base.getPath()) != OptWide(L"/")) return;

    Wide path;
    for (std::size_t k = shared; k < theirs.size(); ++k) path += L"../";
    for (std::size_t k = shared; k < mine.size(); ++k) path += mine[k] + L"/";
    if (!path.empty() && !isFolder()) path.pop_back();

    scheme_ = String();
    rawAuthority_ = String();
    rawUserInfo_ = String();
    host_ = String();
    portText_ = String();
    port_ = NoPort;
    relative_ = true;
    rawPath_ = present(path);
    computePathParts();
    rebuildSchemeSpecificPart();
    decodeComponents();
}

P<IURI> CURI::clone() const
{
    return P<IURI>::adopt(new CURI(static_cast<const IURI&>(*this)));
}

String CURI::toASCIIString() const
{
    return escapeNonASCII(toString());
}

String CURI::toUTF8String() const
{
    return toUTF8(toString());
}

bool CURI::equals(const IURI* other) const
{
    return other && equals(*other);
}

bool CURI::equals(const IURI& other) const
{
    return textForm() == wideOrEmpty(other.toString());
}

bool CURI::isEqualTo(const IURI& other) const
{
    return equals(other);
}

} // namespace tavu

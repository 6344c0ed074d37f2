#pragma once
// Splitting, testing, decoding and composing narrow URL text (the encoders are in
// UrlEscape.h). Each function that produces text writes nothing when out is null and
// returns the size needed, terminator included; the caller's buffer has that size.
#include <cstdint>
#include <string_view>

namespace orbx {

// Every '%' and the two characters after it become the byte they give (a character that
// is no hexadecimal digit counts as 0). A '%' too close to the end is copied as it stands.
std::int32_t UrlUnescape(const char* text, char* out);
// The start of the path inside text: after the scheme, "//", an optional user part ending
// in '@' and the authority's '/'. The text itself when it has no ':'; null when the "//"
// or the '/' after the authority is missing.
const char* UrlFindPath(const char* text);
// The text before the first ':'; 0 and nothing written when there is no ':'.
std::int32_t UrlGetScheme(const char* text, char* out);
// The text holds a ':' and everything before the first one equals scheme, letter case
// aside. A scheme that merely begins with the text's, or a drive letter, does not match.
bool UrlHasScheme(const char* text, const char* scheme);
// The host after "//" and an optional user part, up to a ':' before the first '/', else
// to the first '/' or the end; 0 when the text has no ':' followed by "//".
std::int32_t UrlGetHost(const char* text, char* out);
// The host and the path that UrlGetHost and UrlGetPath copy out, as views of text; false
// where they would answer 0.
bool UrlHostView(const char* text, std::string_view& host);
bool UrlPathView(const char* text, std::string_view& path);
// From UrlFindPath up to the first '?'; 0 when UrlFindPath gives null.
std::int32_t UrlGetPath(const char* text, char* out);
// The path up to and including its last '/' or '\' (empty without one); 0 as UrlGetPath.
std::int32_t UrlGetDirectory(const char* text, char* out);
// The part of the path after its last '/' or '\' (all of it without one); 0 as UrlGetPath.
std::int32_t UrlGetFileName(const char* text, char* out);
// scheme "://" user ":" password "@" host ":" port "/" path, every null part left out with
// its separator; the parts are escaped, the path keeping its separators.
std::int32_t UrlBuild(const char* scheme, const char* user, const char* password, const char* host,
                      const char* port, const char* path, char* out);

} // namespace orbx

#pragma once
// The small text rules the two database forms share: numbers, dates, disc type prefixes
// and file locators.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace drvdb {

// A non-empty text of digits, "." and "-" only, read as a double.
bool parseDatabaseDouble(const std::string& text, double* out);
// A non-empty text of digits and "-" only that fits 32 bits.
bool parseDatabaseInt(const std::string& text, std::int32_t* out);

// "YYYY-MM-DD hh:mm" as seconds from 1970 without a time-zone conversion; false when the text
// does not have that form or names no real date and time.
bool parseModifiedDate(const std::string& text, std::int64_t* seconds);

// The disc type names a registry value name may begin with, in the order they are tried.
extern const char* const kRegistryDiscTypeNames[17];
// One (disc type, id) pair for every disc type name that name begins with; (empty, name)
// when it begins with none.
std::vector<std::pair<std::string, std::string>> splitDiscTypePrefix(const std::string& name);

// "file:///C:/a/b.xml" -> "C:\a\b.xml", "file://server/share/x" -> "\\server\share\x"; false
// for any other form.
bool fileUrlToPath(const std::string& url, std::string* path);
// The opposite: a local or UNC path (UTF-8) as a file URL.
std::string pathToFileUrl(const std::string& path);

// ASCII letters in lower case, other bytes as they are.
std::string asciiLower(std::string text);

} // namespace drvdb

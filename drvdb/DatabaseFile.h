#pragma once
// The bytes of a database file, read whole and bounded.
#include <cstdint>
#include <string>

namespace drvdb {

// Throws CError: 4 for a locator that is no file URL, a file above maxBytes or one read
// short; 0 with the system's code when it cannot be opened or read.
std::string readDatabaseFile(const std::string& url, std::int64_t maxBytes);

} // namespace drvdb

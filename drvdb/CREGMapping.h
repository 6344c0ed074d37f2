#pragma once
#include "drvdb/CMapping.h"

#include <string>
#include <utility>
#include <vector>

namespace drvdb {

// A mapping filled from the text values of its key: "load"n names include n, every other
// name one property per disc type name it begins with.
class CREGMapping : public CMapping {
public:
    // Includes beyond this number are not believed: a value "load4000000000" would make the
    // list that long.
    static constexpr std::int32_t kMaxIncludes = 1024;

    CREGMapping(std::string id, MappingKind kind, const std::vector<std::pair<std::string, std::string>>& values);
};

} // namespace drvdb

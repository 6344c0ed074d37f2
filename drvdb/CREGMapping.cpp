#include "drvdb/CREGMapping.h"

#include "drvdb/DatabaseText.h"

namespace drvdb {

namespace {

// n of a name "load"n with n of 1 or more; -1 for one beyond kMaxIncludes; 0 for any other name.
std::int32_t includeNumber(const std::string& name)
{
    if (name.rfind("load", 0) != 0 || name.size() == 4 || name.find_first_not_of("0123456789", 4) != std::string::npos)
        return 0;
    std::int32_t n = 0;
    if (!parseDatabaseInt(name.substr(4), &n) || n > CREGMapping::kMaxIncludes)
        return -1;
    return n;
}

} // namespace

CREGMapping::CREGMapping(std::string id, MappingKind kind, const std::vector<std::pair<std::string, std::string>>& values)
    : CMapping(std::move(id), kind)
{
    for (const auto& [name, data] : values) {
        const std::int32_t n = includeNumber(name);
        if (n > 0) {
            if (includes().size() < std::size_t(n))
                includes().resize(std::size_t(n));
            includes()[std::size_t(n - 1)] = data;
        } else if (n == 0) {
            for (const auto& [discType, property] : splitDiscTypePrefix(name))
                properties().set(discType, property, data);
        }
    }
}

} // namespace drvdb

#pragma once
// The drives the database blocks, in source order; type and PnP id are kept in lower case.
#include <cstdint>
#include <string>

namespace drvdb {

struct BlockedDriveEntry {
    std::string description;
    std::string pnpId;
    std::string type;
};

class IBlockedDrivesList {
public:
    virtual ~IBlockedDrivesList() = default;
    virtual void destroy() = 0;
    virtual void add(const char* type, const char* pnpId, const char* description) = 0;
    virtual std::int32_t getCount() = 0;
    // Null for an index that is not below the count.
    virtual const BlockedDriveEntry* getEntry(std::int32_t index) = 0;
};

} // namespace drvdb

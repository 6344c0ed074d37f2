#pragma once
#include "drvdb/IBlockedDrivesList.h"

#include <vector>

namespace drvdb {

class CBlockedDrivesList : public IBlockedDrivesList {
public:
    void destroy() override { delete this; }
    // Null texts count as empty ones.
    void add(const char* type, const char* pnpId, const char* description) override;
    std::int32_t getCount() override { return static_cast<std::int32_t>(entries_.size()); }
    const BlockedDriveEntry* getEntry(std::int32_t index) override;

private:
    std::vector<BlockedDriveEntry> entries_;
};

} // namespace drvdb

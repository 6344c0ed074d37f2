#pragma once
// Matches a drive's PnP id against the database's "pnp/regex" entries.
#include "drvdb/IBlockedDriveChecker.h"

namespace drvdb {

class CBlockedDriveChecker : public IBlockedDriveChecker {
public:
    void destroy() override { delete this; }
    // The patterns are kept in lower case and the ids Windows reports are upper case, so the
    // id is matched in lower case. A pattern that does not compile blocks nothing.
    bool check(const char* pnpId, IBlockedDrivesQuery* query, char* reason, int reasonSize) override;
};

} // namespace drvdb

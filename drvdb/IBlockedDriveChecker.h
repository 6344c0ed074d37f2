#pragma once
namespace drvdb {

class IBlockedDrivesQuery;

class IBlockedDriveChecker {
public:
    virtual ~IBlockedDriveChecker() = default;
    virtual void destroy() = 0;
    // False when the database blocks the drive with this PnP id; the reason (NUL-terminated,
    // cut to reasonSize bytes with the NUL) is then the blocking entry's description.
    virtual bool check(const char* pnpId, IBlockedDrivesQuery* query, char* reason, int reasonSize) = 0;
};

} // namespace drvdb

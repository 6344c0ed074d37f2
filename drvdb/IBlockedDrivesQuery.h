#pragma once
namespace drvdb {

class IBlockedDrivesList;

class IBlockedDrivesQuery {
public:
    virtual ~IBlockedDrivesQuery() = default;
    // Owned by the query; null when the database form has no such list.
    virtual IBlockedDrivesList* getBlockedDrives() = 0;
};

} // namespace drvdb

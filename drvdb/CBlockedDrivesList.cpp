#include "drvdb/CBlockedDrivesList.h"

#include "drvdb/DatabaseText.h"

namespace drvdb {

void CBlockedDrivesList::add(const char* type, const char* pnpId, const char* description)
{
    entries_.push_back({description ? description : "", asciiLower(pnpId ? pnpId : ""), asciiLower(type ? type : "")});
}

const BlockedDriveEntry* CBlockedDrivesList::getEntry(std::int32_t index)
{
    return index >= 0 && std::size_t(index) < entries_.size() ? &entries_[std::size_t(index)] : nullptr;
}

} // namespace drvdb

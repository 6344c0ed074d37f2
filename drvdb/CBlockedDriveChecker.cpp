#include "drvdb/CBlockedDriveChecker.h"

#include "drvdb/DatabaseText.h"
#include "drvdb/IBlockedDrivesList.h"
#include "drvdb/IBlockedDrivesQuery.h"
#include "regex/CRegEx.h"

#include <algorithm>
#include <cstring>

namespace drvdb {

namespace {

constexpr char kRegexType[] = "pnp/regex";

void copyReason(const std::string& text, char* reason, int reasonSize)
{
    if (!reason || reasonSize <= 0)
        return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(reasonSize - 1));
    std::memcpy(reason, text.data(), n);
    reason[n] = '\0';
}

} // namespace

bool CBlockedDriveChecker::check(const char* pnpId, IBlockedDrivesQuery* query, char* reason, int reasonSize)
{
    IBlockedDrivesList* list = query ? query->getBlockedDrives() : nullptr;
    if (!list || !pnpId)
        return true;
    const std::string subject = asciiLower(pnpId);
    for (std::int32_t i = 0; i < list->getCount(); ++i) {
        const BlockedDriveEntry* entry = list->getEntry(i);
        if (!entry || entry->type != kRegexType)
            continue;
        regex::pcre::CRegEx pattern;
        if (!pattern.compile(entry->pnpId, 0) || !pattern.match(subject))
            continue;
        copyReason(entry->description, reason, reasonSize);
        return false;
    }
    return true;
}

} // namespace drvdb

#pragma once
// A database kept in a registry key: "reg:///" root "/" key path. The key stays open for
// the query's life; mappings and rules are read from its subkeys as they are asked for.
#include "drvdb/IQuery.h"

#include "drvdb/RegistryKey.h"

#include <string>

namespace drvdb {

class CREGQuery : public IQuery {
public:
    // Throws CError: 4 for a locator without "/" after the root or with a root other than
    // HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, or a "DriverVersion" that is no 32-bit number;
    // 0 when the key or "DriverVersion" cannot be read.
    explicit CREGQuery(const std::string& url);
    ~CREGQuery() override;

    IBlockedDrivesList* getBlockedDrives() override { return nullptr; }
    void release() override { delete this; }
    std::int32_t getRevision() override { return revision_; }
    const std::string& getPatchId() override { return patchId_; }
    const std::string& getModifiedDateText() override { return modifiedDate_; }
    std::int64_t getModifiedTime() override { return modifiedTime_; }
    // The subkey "SETS\<id>" for a device class, "MAPPINGS\<id>" for the others; throws
    // CError 0 with the system's code when it is missing.
    IMapping* queryMapping(const char* id, MappingKind kind, TiXmlElement* report) override;
    IFallbacks* getFallbacks() override;

private:
    RegistryKey key_;
    std::int32_t revision_ = -1;
    std::string patchId_;
    std::string modifiedDate_;
    std::int64_t modifiedTime_ = 0;
};

} // namespace drvdb

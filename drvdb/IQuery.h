#pragma once
// An open drive database, a file or a registry key.
#include "drvdb/IBlockedDrivesQuery.h"
#include "drvdb/IMapping.h"

#include <cstdint>
#include <string>

class TiXmlElement;

namespace drvdb {

class IFallbacks;

class IQuery : public IBlockedDrivesQuery {
public:
    virtual void release() = 0;
    virtual std::int32_t getRevision() = 0;
    virtual const std::string& getPatchId() = 0;
    virtual const std::string& getModifiedDateText() = 0;
    // Seconds of the modified date read as it stands (local time); 0 without a date.
    virtual std::int64_t getModifiedTime() = 0;
    // A new mapping; throws CError (code 3 for the XML form) when there is none. The query
    // writes what it found under report, which may be null.
    virtual IMapping* queryMapping(const char* id, MappingKind kind, TiXmlElement* report) = 0;
    // A new set of the database's fallback rules.
    virtual IFallbacks* getFallbacks() = 0;
};

} // namespace drvdb

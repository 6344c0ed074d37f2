#pragma once
// The drive database's entry points: open a database by its locator, list the default
// database files, and merge a mapping with everything it includes.
#include "drvdb/CMapping.h"
#include "drvdb/IQuery.h"
#include "drvdb/IStringEnum.h"

#include <string>

class TiXmlElement;

namespace drvdb {

// A new query: the registry form for a locator that begins with "reg:///", the file form for
// any other. Throws CError (or CXMLError) when the database cannot be opened or read.
IQuery* CreateDriverDatabaseQuery(const std::string& url);

// A new list of the default database files' URLs: "vortanix\drivers\driverdatabase.xml" under
// the common and the local application-data folders (before NT 5.0: the common and the user's
// application-data folders and the Windows folder). Folders the system does not name are left out.
IStringEnum* FindDriverDatabaseFiles();

// A new mapping with mapping's id and kind and the properties of mapping merged with those of
// every mapping it includes, directly or through others (device-class mappings first, then
// device mappings of the id); its own properties win, and an include's win over those of the
// mappings it includes. Each id is taken once, so include chains that come back end. The
// steps are written under report (may be null).
CMapping* ResolveMappingIncludes(IQuery& query, IMapping& mapping, TiXmlElement* report);

} // namespace drvdb

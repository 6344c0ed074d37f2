#pragma once
#include "drvdb/CMapping.h"

class TiXmlElement;

namespace drvdb {

// A mapping filled from its "mapping" element; the includes it names are written under report.
class CXMLMapping : public CMapping {
public:
    CXMLMapping(const TiXmlElement& element, MappingKind kind, TiXmlElement* report);
};

} // namespace drvdb

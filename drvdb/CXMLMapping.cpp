#include "drvdb/CXMLMapping.h"

#include "tinyxml.h"

#include <cstring>

namespace drvdb {

CXMLMapping::CXMLMapping(const TiXmlElement& element, MappingKind kind, TiXmlElement* report)
    : CMapping(element.Attribute("id") ? element.Attribute("id") : "", kind)
{
    TiXmlElement xmlReport("xmlmapping");
    for (const TiXmlElement* e = element.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Value();
        if (std::strcmp(name, "p") == 0) {
            const char* id = e->Attribute("id");
            const char* value = e->Attribute("value");
            const char* discType = e->Attribute("dt");
            if (id && value)
                properties().set(discType ? discType : "", id, value);
        } else if (std::strcmp(name, "include-mapping") == 0) {
            if (const char* source = e->Attribute("srcid")) {
                includes().push_back(source);
                TiXmlElement include("include-mapping");
                include.SetAttribute("name", source);
                xmlReport.InsertEndChild(include);
            }
        }
    }
    if (report)
        report->InsertEndChild(xmlReport);
}

} // namespace drvdb

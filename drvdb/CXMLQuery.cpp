#include "drvdb/CXMLQuery.h"

#include "drvdb/CFallbacks.h"
#include "drvdb/CXMLError.h"
#include "drvdb/CXMLMapping.h"
#include "drvdb/DatabaseFile.h"
#include "drvdb/DatabaseText.h"

#include "tavu/XmlText.h"
#include "tinyxml.h"

#include <cstring>

namespace drvdb {

namespace {

const char* mappingsType(MappingKind kind)
{
    switch (kind) {
    case MappingKind::DeviceClass: return "deviceclass";
    case MappingKind::DeviceVendor: return "devicevendor";
    default: return "device";
    }
}

bool requiredInt(const TiXmlElement& root, const char* name, std::int32_t* out)
{
    const char* text = root.Attribute(name);
    return text && parseDatabaseInt(text, out);
}

} // namespace

CXMLQuery::CXMLQuery() : document_(std::make_unique<TiXmlDocument>()) {}

CXMLQuery::CXMLQuery(const std::string& url) : CXMLQuery()
{
    parse(readDatabaseFile(url, kMaxFileBytes));
}

CXMLQuery* CXMLQuery::fromText(const std::string& text)
{
    std::unique_ptr<CXMLQuery> query(new CXMLQuery());
    query->parse(text);
    return query.release();
}

CXMLQuery::~CXMLQuery() = default;

void CXMLQuery::parse(const std::string& text)
{
    tavu::parseXmlText(*document_, text, TIXML_ENCODING_UNKNOWN);
    if (document_->Error()) {
        if (document_->ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY)
            throw CError(ErrorCode::NotADatabase);
        throw CXMLError(document_->ErrorDesc(), document_->ErrorRow(), document_->ErrorCol());
    }
    root_ = document_->RootElement();
    if (!root_ || std::strcmp(root_->Value(), "driver-database") != 0)
        throw CError(ErrorCode::NotADatabase);
    std::int32_t minReadVersion = 0;
    if (!requiredInt(*root_, "min-read-version", &minReadVersion) || !requiredInt(*root_, "revision", &revision_))
        throw CError(ErrorCode::NotADatabase);
    if (minReadVersion > kReadVersion)
        throw CError(ErrorCode::NewerReader);
    if (const char* patch = root_->Attribute("patch-id"))
        patchId_ = patch;
    if (const char* date = root_->Attribute("modified-date")) {
        if (parseModifiedDate(date, &modifiedTime_))
            modifiedDate_ = date;
    }
    if (const TiXmlElement* list = root_->FirstChildElement("ignorelist"))
        for (const TiXmlElement* e = list->FirstChildElement("ignore"); e; e = e->NextSiblingElement("ignore"))
            blocked_.add(e->Attribute("type"), e->Attribute("pnpid"), e->Attribute("descr"));
}

IMapping* CXMLQuery::queryMapping(const char* id, MappingKind kind, TiXmlElement* report)
{
    const char* type = mappingsType(kind);
    const TiXmlElement* found = nullptr;
    for (const TiXmlElement* m = root_->FirstChildElement("mappings"); m && !found && id;
         m = m->NextSiblingElement("mappings")) {
        const char* t = m->Attribute("type");
        if (!t || std::strcmp(t, type) != 0)
            continue;
        for (const TiXmlElement* e = m->FirstChildElement("mapping"); e; e = e->NextSiblingElement("mapping")) {
            const char* mappingId = e->Attribute("id");
            if (mappingId && std::strcmp(mappingId, id) == 0) {
                found = e;
                break;
            }
        }
    }
    TiXmlElement query("querymapping");
    query.SetAttribute("mappingfound", found ? "true" : "false");
    if (found)
        query.SetAttribute("name", id);
    if (report)
        report->InsertEndChild(query);
    if (!found)
        throw CError(ErrorCode::NoSuchMapping);
    return new CXMLMapping(*found, kind, report);
}

IFallbacks* CXMLQuery::getFallbacks()
{
    auto rules = std::make_unique<CFallbacks>();
    if (const TiXmlElement* list = root_->FirstChildElement("fallbacks")) {
        for (const TiXmlElement* e = list->FirstChildElement("fallback"); e; e = e->NextSiblingElement("fallback")) {
            const char* id = e->Attribute("p-id");
            const char* value = e->Attribute("p-value");
            const char* fallback = e->Attribute("fallback");
            const char* discType = e->Attribute("p-dt");
            FallbackEntry entry{discType ? discType : "", id ? id : "", 0, 0};
            if (id && value && fallback && parseDatabaseDouble(value, &entry.value) &&
                parseDatabaseDouble(fallback, &entry.fallback))
                rules->add(std::move(entry));
        }
    }
    return rules.release();
}

} // namespace drvdb

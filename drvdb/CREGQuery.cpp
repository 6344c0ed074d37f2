#include "drvdb/CREGQuery.h"

#include "drvdb/CError.h"
#include "drvdb/CFallbacks.h"
#include "drvdb/CREGMapping.h"
#include "drvdb/DatabaseText.h"

#include "tinyxml.h"

#include <memory>

namespace drvdb {

namespace {

constexpr char kScheme[] = "reg:///";

[[noreturn]] void throwSystem(LONG status) { throw CError(ErrorCode::System, static_cast<std::int32_t>(status)); }

HKEY rootKey(const std::string& name)
{
    if (name == "HKEY_LOCAL_MACHINE")
        return HKEY_LOCAL_MACHINE;
    if (name == "HKEY_CURRENT_USER")
        return HKEY_CURRENT_USER;
    return nullptr;
}

// A rule's value name: the property (with its disc type prefix) followed by the value's digits.
bool splitRuleName(const std::string& name, std::string* property, double* value)
{
    const std::size_t digits = name.find_last_not_of("0123456789");
    if (digits == std::string::npos || digits + 1 == name.size())
        return false;
    *property = name.substr(0, digits + 1);
    return parseDatabaseDouble(name.substr(digits + 1), value);
}

} // namespace

CREGQuery::CREGQuery(const std::string& url)
{
    const std::size_t slash = url.find('/', sizeof kScheme - 1);
    if (url.rfind(kScheme, 0) != 0 || slash == std::string::npos)
        throw CError(ErrorCode::BadContent);
    const HKEY root = rootKey(url.substr(sizeof kScheme - 1, slash - (sizeof kScheme - 1)));
    if (!root)
        throw CError(ErrorCode::BadContent);
    std::string path = url.substr(slash + 1);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    if (LONG status = RegistryKey::open(root, path, &key_); status != ERROR_SUCCESS)
        throwSystem(status);

    DWORD type = 0, version = 0, bytes = sizeof version;
    LONG status = RegQueryValueExW(key_.get(), L"DriverVersion", nullptr, &type, reinterpret_cast<BYTE*>(&version), &bytes);
    if (status == ERROR_MORE_DATA || (status == ERROR_SUCCESS && (type != REG_DWORD || bytes != sizeof version)))
        throw CError(ErrorCode::BadContent);
    if (status != ERROR_SUCCESS)
        throwSystem(status);
    revision_ = static_cast<std::int32_t>(version);
    key_.text("PatchID", &patchId_);
    std::string date;
    if (key_.text("ModifiedDate", &date) && parseModifiedDate(date, &modifiedTime_))
        modifiedDate_ = date;
}

CREGQuery::~CREGQuery() = default;

IMapping* CREGQuery::queryMapping(const char* id, MappingKind kind, TiXmlElement* report)
{
    if (!id)
        throw CError(ErrorCode::NoSuchMapping);
    const std::string path = std::string(kind == MappingKind::DeviceClass ? "SETS\\" : "MAPPINGS\\") + id;
    RegistryKey mapping;
    if (LONG status = RegistryKey::open(key_.get(), path, &mapping); status != ERROR_SUCCESS)
        throwSystem(status);
    auto result = std::make_unique<CREGMapping>(id, kind, mapping.textValues());
    if (report) {
        TiXmlElement element("regmapping");
        element.SetAttribute("name", id);
        report->InsertEndChild(element);
    }
    return result.release();
}

IFallbacks* CREGQuery::getFallbacks()
{
    auto rules = std::make_unique<CFallbacks>();
    RegistryKey list;
    if (RegistryKey::open(key_.get(), "FALLBACKS", &list) != ERROR_SUCCESS)
        return rules.release();
    for (const auto& [name, data] : list.textValues()) {
        std::string property;
        double value = 0, fallback = 0;
        if (!splitRuleName(name, &property, &value) || !parseDatabaseDouble(data, &fallback))
            continue;
        for (auto& [discType, id] : splitDiscTypePrefix(property))
            rules->add({discType, id, value, fallback});
    }
    return rules.release();
}

} // namespace drvdb

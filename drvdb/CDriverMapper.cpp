#include "drvdb/CDriverMapper.h"

#include "orbx/IStatusDevice.h"
#include "core/Library.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "drvdb/CBlockedDriveChecker.h"
#include "drvdb/CError.h"
#include "drvdb/DatabaseText.h"
#include "drvdb/DriverDatabase.h"
#include "drvdb/DriverMapping.h"
#include "drvdb/IFallbacks.h"
#include "drvdb/IQuery.h"
#include "tavu/utfConversion.h"

#include "tinyxml.h"

namespace drvdb {

namespace {

constexpr std::size_t kVendorLength = 8;

// The folder of the library's own file with its closing backslash (UTF-8), empty when unknown.
std::string libraryFolder()
{
    std::wstring path(1040, L'\0');
    const DWORD n = GetModuleFileNameW(orbx::moduleHandle(), path.data(), static_cast<DWORD>(path.size()));
    if (n == 0 || n >= path.size())
        return {};
    path.resize(n);
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : tavu::wstringToUtf8(path.substr(0, slash + 1));
}

std::string trimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Better when it has the higher revision, or the same one and a later modified time.
bool better(IQuery& candidate, IQuery& kept)
{
    if (candidate.getRevision() != kept.getRevision())
        return candidate.getRevision() > kept.getRevision();
    return candidate.getModifiedTime() > kept.getModifiedTime();
}

struct ReleaseMapping {
    void operator()(IMapping* m) const { m->release(); }
};

} // namespace

CDriverMapper::CDriverMapper(orbx::IStatusDevice* sink, MediaDriverSelector selectDriver, AlternativeLists lists)
    : sink_(sink ? orbx::Ref<orbx::IStatusDevice>(sink) : orbx::Ref<orbx::IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice())),
      selectDriver_(std::move(selectDriver)), lists_(lists),
      search_(std::make_unique<TiXmlElement>("orbx:driver-database-search"))
{
}

CDriverMapper::~CDriverMapper() { closeDatabase(); }

void CDriverMapper::destroy() { delete this; }

bool CDriverMapper::validateDrive(const char* pnpId, char* reason, int reasonSize)
{
    if (!query_)
        return true;
    CBlockedDriveChecker checker;
    return checker.check(pnpId, query_, reason, reasonSize);
}

void CDriverMapper::collectDatabaseCandidates()
{
    candidates_.clear();
    const std::string folder = libraryFolder();
    if (!folder.empty()) {
        candidates_.push_back(pathToFileUrl(folder + "overwritedriverdatabase.xml"));
        candidates_.push_back(pathToFileUrl(folder + "driverdatabase.xml"));
    }
    std::unique_ptr<IStringEnum, void (*)(IStringEnum*)> files(FindDriverDatabaseFiles(),
                                                              [](IStringEnum* e) { e->destroy(); });
    while (files && files->next())
        candidates_.push_back(files->current());
}

std::int32_t CDriverMapper::openDatabase()
{
    closeDatabase();
    search_ = std::make_unique<TiXmlElement>("orbx:driver-database-search");
    std::int32_t available = 0;
    IQuery* kept = nullptr;
    TiXmlElement* keptElement = nullptr;
    bool keptPrimary = false;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        IQuery* query = nullptr;
        try {
            query = CreateDriverDatabaseQuery(candidates_[i]);
        } catch (const std::exception&) {
            // An unusable candidate is reported as unavailable, whatever made it so.
        }
        TiXmlElement* element = search_->InsertEndChild(TiXmlElement("orbx:driver-database"))->ToElement();
        element->SetAttribute("ref", candidates_[i].c_str());
        element->SetAttribute("available", query ? "true" : "false");
        if (!query)
            continue;
        ++available;
        element->SetAttribute("revision", query->getRevision());
        element->SetAttribute("last-modified", query->getModifiedDateText().c_str());
        element->SetAttribute("patch-id", query->getPatchId().c_str());
        element->SetAttribute("primary", i == 0 ? "true" : "false");
        if (!kept || (!keptPrimary && better(*query, *kept))) {
            if (kept)
                kept->release();
            kept = query;
            keptElement = element;
            keptPrimary = i == 0;
        } else {
            query->release();
        }
    }
    if (kept) {
        keptElement->SetAttribute("used", "true");
        query_ = kept;
        try {
            rules_ = kept->getFallbacks();
        } catch (const std::exception&) {
            rules_ = nullptr;
        }
    } else {
        search_->InsertEndChild(TiXmlElement("orbx:no-database-found"));
    }
    return available;
}

void CDriverMapper::closeDatabase()
{
    if (rules_)
        rules_->release();
    rules_ = nullptr;
    if (query_)
        query_->release();
    query_ = nullptr;
}

void CDriverMapper::appendSearchReport(TiXmlElement* parent) const
{
    if (parent)
        parent->InsertEndChild(*search_);
}

bool CDriverMapper::lookupMapping(std::uint16_t hostAdapter, std::uint16_t target, const char* identification,
                                  std::uint32_t, orbx::IProperties* properties, MediaDriver* copy,
                                  TiXmlElement* reportParent)
{
    TiXmlElement report("drivermapper-lookupparamsanddriver");
    report.SetAttribute("tryingmapping", "device");
    const std::string id = identification ? identification : "";

    std::unique_ptr<IMapping, ReleaseMapping> mapping;
    if (query_) {
        try {
            mapping.reset(query_->queryMapping(id.c_str(), MappingKind::Device, &report));
        } catch (const std::exception&) {
            report.SetAttribute("tryingmapping", "vendor");
            const std::string vendor = trimBlanks(id.substr(0, kVendorLength));
            try {
                mapping.reset(query_->queryMapping(vendor.c_str(), MappingKind::DeviceVendor, &report));
            } catch (const std::exception&) {
            }
        }
    }
    std::unique_ptr<IMapping, ReleaseMapping> resolved;
    if (mapping) {
        try {
            resolved.reset(ResolveMappingIncludes(*query_, *mapping, &report));
        } catch (const std::exception&) {
        }
        mapping.reset();
    }
    if (resolved) {
        report.SetAttribute("resolvedmapping", "found");
        ApplyMappingCapabilities(*resolved, properties);
    }

    bool result = true;
    if (copy && selectDriver_) {
        if (const MediaDriver* chosen = selectDriver_(hostAdapter, target, orbx::driveStackManager(), properties, &report)) {
            CopyMediaDriver(copy, chosen);
            if (rules_ && resolved)
                result = ApplyDriverMapping(*resolved, rules_, copy, lists_);
        }
    }
    resolved.reset();
    if (reportParent)
        reportParent->InsertEndChild(report);
    return result;
}

} // namespace drvdb

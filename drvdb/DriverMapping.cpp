#include "drvdb/DriverMapping.h"

#include "core/DiscType.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "core/Library.h"
#include "drvdb/IPropertyEnum.h"

#include "tinyxml.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace drvdb {

const char* const kMappedDriverOperations[6] = {"ReadCDStructure", "GetBufferCapacity", "ModeSense",
                                                "ModeSelect",      "OpenTray",          "CloseTray"};

const char* const kMappedMediaOperations[28] = {
    "SetReadOptions", "GetReaderCaps",  "Read",          "SetWriteOptions", "BeginTAO",
    "EndTAO",         "BeginSAO",       "EndSAO",        "OpenTrack",       "CloseTrack",
    "Write",          "GetWriterCaps",  "GetCapacity",   "GetFirstWriteAddress", "EraseDisc",
    "GetRACaps",      "ReadTrackState", "EnumFormats",   "FormatRATrack",   "CloseRASession",
    "OpenRATrack",    "FlushRATrack",   "Verify",        "WriteAndVerify",  "CloseRATrack",
    "ReadMediaManufacturerInfo", "EnumWriteSpeeds", "ReadMediaBCAInfo",
};

namespace {

bool beginsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i]))
            return false;
    }
    return true;
}

bool isCapability(const std::string& id)
{
    if (beginsWithNoCase(id, "Caps_") || beginsWithNoCase(id, "Device"))
        return true;
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t)
        if (beginsWithNoCase(id, std::string(orbx::discTypeName(t)) + "Caps_"))
            return true;
    return false;
}

// The disc type whose property a table falls back on, -1 for none.
std::int32_t parentDiscType(std::int32_t type)
{
    switch (type) {
    case kCdRw: return kCdR;
    case kCdR: return kCdRom;
    case kDvdRam:
    case kDvdMinusR:
    case kDvdPlusR:
    case kDvdMinusRw:
    case kDvdPlusRw: return kDvdRom;
    case kDvdPlusRDl: return kDvdPlusR;
    case kDvdMinusRwRo: return kDvdMinusRw;
    default: return -1;
    }
}

// The six operations a copy may not lose.
bool keepsRequiredOperations(const MediaDriver& d)
{
    return d.readCdStructure && d.getBufferCapacity && d.modeSense && d.modeSelect && d.openTray && d.closeTray;
}

// A per-drive copy of its own, freed with it.
class DriverBackup {
public:
    explicit DriverBackup(const MediaDriver& source)
    {
        AllocMediaOpTables(&copy_);
        CopyMediaDriver(&copy_, &source);
    }
    ~DriverBackup() { FreeMediaOpTables(&copy_); }
    DriverBackup(const DriverBackup&) = delete;
    DriverBackup& operator=(const DriverBackup&) = delete;
    const MediaDriver& get() const { return copy_; }

private:
    MediaDriver copy_{};
};

} // namespace

void ApplyMappingCapabilities(IMapping& mapping, orbx::IProperties* properties)
{
    if (!properties)
        return;
    orbx::IManager* manager = orbx::driveStackManager();
    std::unique_ptr<IPropertyEnum, void (*)(IPropertyEnum*)> e(mapping.enumProperties(),
                                                              [](IPropertyEnum* p) { p->destroy(); });
    while (e && e->next()) {
        const std::string id = e->getId();
        const std::string name = std::string(e->getDiscType()) + id;
        if (isCapability(id)) {
            const float value = static_cast<float>(std::atof(e->getValue()));
            std::uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            properties->SetProperty(name.c_str(), bits, static_cast<std::int32_t>(orbx::PropertyType::Float));
        } else if (manager) {
            if (orbx::IString* text = manager->CreateString(e->getValue(), -1)) {
                properties->SetProperty(name.c_str(), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text)),
                                        static_cast<std::int32_t>(orbx::PropertyType::Interface));
                text->Release();
            }
        }
    }
}

std::optional<std::int32_t> ResolveOperationIndex(IMapping& mapping, IFallbacks* rules, std::int32_t count,
                                                  const char* operation, const char* discType)
{
    std::int32_t v = -1;
    if (!mapping.getPropertyInt(discType, operation, &v))
        return std::nullopt;
    std::set<std::int32_t> seen;
    while (v < 0 || v >= count) {
        if (v < 0 || !rules || !seen.insert(v).second)
            return std::nullopt;
        double fallback = 0;
        if (!rules->lookup(discType, operation, v, &fallback))
            return std::nullopt;
        // A rule's value is an index again; one that no 32-bit index can hold ends the walk.
        if (!(fallback > double(std::numeric_limits<std::int32_t>::min()) - 1 &&
              fallback < double(std::numeric_limits<std::int32_t>::max()) + 1))
            return std::nullopt;
        v = static_cast<std::int32_t>(fallback);
    }
    return v;
}

std::optional<std::int32_t> ResolveDiscTypeIndex(IMapping& mapping, IFallbacks* rules, std::int32_t count,
                                                 const char* operation, std::int32_t discType)
{
    for (std::int32_t t = discType; t >= 0; t = parentDiscType(t)) {
        if (auto index = ResolveOperationIndex(mapping, rules, count, operation, orbx::discTypeName(t)))
            return index;
        if (t == kCdRom)
            return ResolveOperationIndex(mapping, rules, count, operation, nullptr);
    }
    return std::nullopt;
}

bool ApplyDriverMapping(IMapping& mapping, IFallbacks* rules, MediaDriver* copy, const AlternativeLists& lists)
{
    if (!rules || !copy)
        return false;
    const DriverBackup backup(*copy);
    for (const char* name : kMappedDriverOperations) {
        const OperationAlternatives* list = lists.find(name);
        if (!list)
            continue;
        if (auto index = ResolveOperationIndex(mapping, rules, list->count, name, nullptr))
            SetAlternative(copy, *list, 0, *index);
    }
    if (!keepsRequiredOperations(*copy)) {
        CopyMediaDriver(copy, &backup.get());
        return true;
    }
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t) {
        if (!copy->tables[t])
            continue;
        for (const char* name : kMappedMediaOperations) {
            const OperationAlternatives* list = lists.find(name);
            if (!list)
                continue;
            if (auto index = ResolveDiscTypeIndex(mapping, rules, list->count, name, t))
                SetAlternative(copy, *list, t, *index);
        }
    }
    return true;
}

bool WriteDriverMappingReport(const MediaDriver& copy, TiXmlElement* parent, const AlternativeLists& lists)
{
    if (!parent)
        return false;
    TiXmlElement report("orbxdriver:mapping");
    auto write = [&](const char* name, std::int32_t discType, bool withDiscType) {
        const OperationAlternatives* list = lists.find(name);
        const std::int32_t position = list ? AlternativePosition(copy, *list, discType) : -1;
        if (position < 0)
            return;
        TiXmlElement p("orbxdriver:p");
        p.SetAttribute("id", name);
        p.SetAttribute("value", position);
        if (withDiscType)
            p.SetAttribute("dt", orbx::discTypeName(discType));
        report.InsertEndChild(p);
    };
    for (const char* name : kMappedDriverOperations)
        write(name, 0, false);
    for (std::int32_t t = 0; t < kDiscTypeCount; ++t)
        if (copy.tables[t])
            for (const char* name : kMappedMediaOperations)
                write(name, t, true);
    parent->InsertEndChild(report);
    return true;
}

} // namespace drvdb

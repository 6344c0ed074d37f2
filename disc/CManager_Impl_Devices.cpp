// The manager's drives: the device enumeration with its report and log, the drive lists and
// their release.
#include "core/CManager_Impl.h"

#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/ErrorBoundary.h"
#include "orbx/Ref.h"
#include "core/UtcTimestamp.h"
#include "core/Win32.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ManagerDriveTables.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "driver/BusScan.h"
#include "driver/DriverContext.h"
#include "driver/DriverSelection.h"
#include "drvdb/CDriverMapper.h"
#include "drvdb/MediaDriverSelector.h"
#include "driver/MediaDriver.h"
#include "platform/vor_spti/ICdRomObject.h"
#include "tavu/win32/clock.h"

#include "tinyxml.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace orbx {

// One bus position that answered the scan, in scan order.
struct DetectedDevice {
    std::int32_t hostAdapter;
    std::int32_t target;
    std::int32_t type;                 // INQUIRY byte 0 & 0x1F
    std::int32_t exactReadBufferSize;  // -1 when not configured
    bool identified;                   // set when its identification begins: once per enumeration
};

namespace {

constexpr char kEnumConfigKey[] = "SOFTWARE\\vortanix\\driver2\\enumconfig";
constexpr char kEnumConfigFallbackKey[] = "SOFTWARE\\vortanix\\driver2ext\\enumconfig";
constexpr char kBusDriverConfigKey[] = "SOFTWARE\\vortanix\\driver2ext\\busdriverconfig";
// Read access is all the settings need; asking for write access too would leave a process
// without elevation silently on the defaults.
constexpr REGSAM kSettingsAccess = KEY_READ | KEY_WOW64_32KEY;
constexpr std::uint32_t kMostTargets = 16;
constexpr std::int32_t kCdDvdDeviceType = 5;
constexpr std::int32_t kInquiryIdLength = 24;
constexpr std::int64_t kSeconds1900To1970 = 2208988800;
constexpr wchar_t kPassThroughModule[] = L"vor_spti.dll";

// The Windows errors by which the pass-through module's CD-ROM objects explain a missing drive.
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kError1381 = 1381;
constexpr std::int32_t kBusyErrors[] = {170, 32, 33, 21};  // busy, sharing and lock violation, not ready

std::int64_t clockMs() { return tavu::win32::currentTimeMicros() / 1000; }

std::string timestamp() { return formatUtcTimestamp(tavu::win32::currentTimeMicros() / 1000000 - kSeconds1900To1970); }

void setDuration(TiXmlElement& task, std::int64_t startMs) { task.SetAttribute("duration", int(clockMs() - startMs)); }

// Opens the key (false when it cannot be opened) and reads the value's first 4 bytes into
// *out, whatever its type; a missing value, or one of another length, leaves *out.
bool readSetting(const char* key, const char* value, std::int32_t* out)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, kSettingsAccess, &h) != ERROR_SUCCESS)
        return false;
    DWORD data = 0, size = sizeof data, type = 0;
    if (RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) == ERROR_SUCCESS &&
        size == sizeof data)
        *out = static_cast<std::int32_t>(data);
    RegCloseKey(h);
    return true;
}

// An export of the pass-through module when it is loaded already; nothing here loads it.
template <class F> F passThroughExport(const char* name)
{
    HMODULE module = GetModuleHandleW(kPassThroughModule);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

struct DestroyMapper {
    void operator()(drvdb::CDriverMapper* mapper) const { mapper->destroy(); }
};

// A driver record with tables of its own: freed however the step ends, also when memory runs
// out half-way through making them.
struct LocalRecord {
    LocalRecord()
    {
        try {
            AllocMediaOpTables(&record);
        } catch (...) {
            FreeMediaOpTables(&record);
            throw;
        }
    }
    ~LocalRecord() { FreeMediaOpTables(&record); }
    LocalRecord(const LocalRecord&) = delete;
    LocalRecord& operator=(const LocalRecord&) = delete;
    // The record with its tables, which the caller now owns.
    MediaDriver release()
    {
        MediaDriver out = record;
        for (MediaOpTable*& table : record.tables)
            table = nullptr;
        return out;
    }
    MediaDriver record{};
};

// An opened driver's context until the drive object takes it: closed when the identification
// ends before, as when memory runs out.
class OpenedContext {
public:
    OpenedContext(DriverContext* context, const MediaDriver& record) : context_(context), record_(record) {}
    ~OpenedContext()
    {
        if (context_ && record_.close)
            record_.close(context_);
    }
    OpenedContext(const OpenedContext&) = delete;
    OpenedContext& operator=(const OpenedContext&) = delete;
    explicit operator bool() const { return context_ != nullptr; }
    DriverContext* release() { return std::exchange(context_, nullptr); }

private:
    DriverContext* context_;
    const MediaDriver& record_;
};

template <class T> void releaseEntries(std::vector<T*>& list)
{
    for (T* p : list)
        if (p)
            p->Release();
    list.clear();
}

} // namespace

void CManager_Impl::logLine(const char* text)
{
    std::wstring wide(text, text + std::char_traits<char>::length(text));
    WriteLog(wide.c_str());
}

std::int32_t CManager_Impl::EnumerateDevices(std::uint32_t* elapsedMs, IStatusDeviceManager* statusDevices,
                                             std::int32_t* databaseCount)
{
    // Only running out of memory throws here; the lists then hold what was filed until then.
    return guarded<std::int32_t>(8, [&]() -> std::int32_t {
        const std::int64_t startMs = clockMs();
        report_ = std::make_unique<TiXmlElement>("orbx:device-enumeration");
        report_->SetAttribute("begin-time", timestamp().c_str());
        report_->SetAttribute("extendedsearch", extendedDriveSearch_ ? 1 : 0);
        logLine("Enumerate begin\n");

        if (!statusDevices)
            statusDevices = ownStatusDeviceManager();
        static_cast<IManager*>(this)->ReleaseDevices(statusDevices);
        enumerated_ = true;
        driveTables().registry = statusDevices;

        std::unique_ptr<drvdb::CDriverMapper, DestroyMapper> mapper(
            new drvdb::CDriverMapper(ownStatusDevice(), driveTables().selectDriver ? driveTables().selectDriver : drvdb::MediaDriverSelector(SelectMediaDriver)));
        logLine("Mapper.RegisterDatabases\n");
        mapper->collectDatabaseCandidates();
        logLine("Mapper.Begin\n");
        const std::int32_t opened = mapper->openDatabase();
        if (databaseCount)
            *databaseCount = opened;
        // Only a module loaded before (by an earlier enumeration or the host) gets the mapper.
        if (auto validate = passThroughExport<int(__cdecl*)(vor_spti::IDriveValidator*)>("ValidateDrives"))
            validate(mapper.get());
        InitScsiManager(extendedDriveSearch_);

        logLine("ORBX_GetHostAdapterCount\n");
        std::vector<DetectedDevice> found;
        const std::int32_t adapters = GetHostAdapterCount();
        logLine("Mapper.GetDebugLog\n");
        mapper->appendSearchReport(report_.get());
        for (std::int32_t h = 0; h < adapters; ++h)
            scanAdapter(h, found);

        for (std::int32_t pass = 0; pass < 2; ++pass) {
            if (pass == 1 && !extendedDriveSearch_)
                break;
            for (DetectedDevice& device : found)
                if (!device.identified && (device.type == kCdDvdDeviceType || extendedDriveSearch_ || pass == 1))
                    identifyDevice(device, pass, *mapper, statusDevices);
            if (writers_.empty())
                extendedDriveSearch_ = 1;
        }

        logLine("Mapper.End\n");
        mapper->closeDatabase();
        logLine("return\n");
        report_->SetAttribute("end-time", timestamp().c_str());
        if (elapsedMs)
            *elapsedMs = static_cast<std::uint32_t>(clockMs() - startMs);
        return !writers_.empty() || !readers_.empty() ? 0 : diagnoseWithoutDrives();
    });
}

void CManager_Impl::scanAdapter(std::int32_t hostAdapter, std::vector<DetectedDevice>& found)
{
    logLine("ORBX_GetTidCount\n");
    const std::int32_t targets = GetHostAdapterTargetCount(hostAdapter);
    maxTargetCount_ = -1;
    logLine("SOFTWARE\\vortanix\\driver2\\enumconfig\n");
    if (!readSetting(kEnumConfigKey, "set_max_tid", &maxTargetCount_))
        readSetting(kEnumConfigFallbackKey, "set_max_tid", &maxTargetCount_);
    const std::int32_t n =
        static_cast<std::uint32_t>(maxTargetCount_) <= kMostTargets ? maxTargetCount_ : targets;
    logLine("SOFTWARE\\vortanix\\driver2ext\\busdriverconfig\n");
    std::int32_t exact = -1;
    readSetting(kBusDriverConfigKey, "ExactReadBufferSize", &exact);
    for (std::int32_t t = 0; t < n; ++t) {
        logLine("ORBX_GetType\n");
        const std::int32_t type = GetPeripheralDeviceType(hostAdapter, t);
        if (type == -1)
            continue;
        found.push_back({hostAdapter, t, type, exact, false});
        TiXmlElement detected("orbx:device-detected");
        detected.SetAttribute("host", hostAdapter);
        detected.SetAttribute("target", t);
        detected.SetAttribute("type", type);
        detected.SetAttribute("detectiontime", timestamp().c_str());
        report_->InsertEndChild(detected);
    }
}

void CManager_Impl::identifyDevice(DetectedDevice& device, std::int32_t pass, drvdb::CDriverMapper& mapper,
                                   IStatusDeviceManager* statusDevices)
{
    const std::int32_t h = device.hostAdapter;
    const std::int32_t t = device.target;
    device.identified = true;
    TiXmlElement identification("orbx:device-identification");
    identification.SetAttribute("begin-time", timestamp().c_str());
    identification.SetAttribute("searchcount", pass);
    char line[64];
    std::snprintf(line, sizeof line, "ORBX_GetId(%d,%d):", h, t);
    logLine(line);

    char id[kInquiryIdLength + 1] = {};
    if (!ReadInquiryVendorProduct(h, t, id)) {
        logLine("failed\n");
        report_->InsertEndChild(identification);
        return;
    }
    // The device layer ends a CD/DVD device's product text at its last non-blank; the id
    // keeps the blanks the drive sent.
    for (char& c : id)
        c = c ? c : ' ';
    id[kInquiryIdLength] = 0;
    if (Ref<IString> text = Ref<IString>::adopt(CreateString(id, kInquiryIdLength)))
        WriteLog((std::wstring(text->GetW()) + L"\n").c_str());
    identification.SetAttribute("id", id);

    Ref<IProperties> properties = Ref<IProperties>::adopt(ownStatusDevice()->CreateProperties());
    LocalRecord local;
    TiXmlElement lookup("orbx:task");
    lookup.SetAttribute("name", "lookup-params-and-driver");
    std::int64_t taskStart = clockMs();
    logLine("Mapper.LookupParamsAndDriver\n");
    if (!mapper.lookupMapping(static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(t), id,
                              static_cast<std::uint32_t>(device.type), properties.get(), &local.record, &lookup)) {
        properties.reset();
        logLine("failed\n");
        setDuration(lookup, taskStart);
        identification.InsertEndChild(lookup);
        report_->InsertEndChild(identification);
        return;
    }
    setDuration(lookup, taskStart);
    identification.InsertEndChild(lookup);
    if (device.exactReadBufferSize != -1 && properties)
        properties->SetProperty("ExactReadBufferSize", static_cast<std::uint32_t>(device.exactReadBufferSize),
                                static_cast<std::int32_t>(PropertyType::Int));

    TiXmlElement init("orbx:task");
    init.SetAttribute("name", "init-device-driver");
    taskStart = clockMs();
    logLine("Driver.m_pInit\n");
    OpenedContext context(local.record.open ? local.record.open(&local.record, static_cast<std::uint16_t>(h),
                                                                static_cast<std::uint16_t>(t), this, properties.get())
                                            : nullptr,
                          local.record);
    properties.reset();
    setDuration(init, taskStart);
    identification.InsertEndChild(init);
    if (!context) {
        logLine("failed\n");
        report_->InsertEndChild(identification);
        return;
    }

    std::snprintf(line, sizeof line, "Host:%d, Target:%d", h, t);
    logLine("new CCDWriter_Impl\n");
    std::string name(line);
    Ref<ICDWriter> drive = Ref<ICDWriter>::adopt(
        CreateDriveObject(this, statusDevices, &local.record, context.release(), &identification, std::move(name)));
    // The drive object closed the context: the run ends as when memory runs out elsewhere.
    if (!drive)
        throw std::bad_alloc();
    // Every list entry and the release of the drive list need the reader face.
    Ref<ICDReader_Internal> reader = queryAs<ICDReader_Internal>(drive.get(), iid::CDReader_Internal);
    if (reader) {
        // Everything that can run out of memory comes before the drive is registered and
        // filed, so that a drive is in all of its places or in none.
        LocalRecord copy;
        CopyMediaDriver(&copy.record, &local.record);
        std::vector<MediaDriver>& records = driveTables().records;
        records.reserve(records.size() + 1);
        drives_.reserve(drives_.size() + 1);
        readers_.reserve(readers_.size() + 1);
        writers_.reserve(writers_.size() + 1);
        if (Ref<IStatusDevice> sd = queryAs<IStatusDevice>(drive.get(), iid::StatusDevice))
            statusDevices->AddStatusDevice(sd.get());
        records.push_back(copy.release());
        drives_.push_back(Ref<ICDReader_Internal>(reader).detach());
        const bool writes = drive->CanWrite();
        const bool reads = drive->CanRead();
        if (reads)
            readers_.push_back(Ref<ICDReader_Internal>(reader).detach());
        if (writes)
            writers_.push_back(Ref<ICDWriter>(drive).detach());
    }
    report_->InsertEndChild(identification);
}

// Why no drive could be used, as the pass-through module's CD-ROM objects tell it.
std::int32_t CManager_Impl::diagnoseWithoutDrives()
{
    auto count = passThroughExport<int(__cdecl*)()>("GetWmiCDRomCount");
    const std::int32_t objects = count ? count() : 0;
    if (objects <= 0)
        return 1;
    std::int32_t good = 0, denied = 0, group1381 = 0, busy = 0;
    for (std::int32_t i = 0; i < objects; ++i) {
        auto get = passThroughExport<vor_spti::ICdRomObject*(__cdecl*)(int)>("GetWmiCDRomObject");
        vor_spti::ICdRomObject* object = get ? get(i) : nullptr;
        if (!object)
            continue;
        if (object->working()) {
            ++good;
            continue;
        }
        const std::int32_t error = object->initErrorCode();
        if (error == kAccessDenied)
            ++denied;
        else if (error == kError1381)
            ++group1381;
        else
            for (std::int32_t e : kBusyErrors)
                busy += error == e;
    }
    if (good == objects)
        return 0;
    if (denied == objects)
        return 2;
    if (group1381 == objects)
        return 4;
    if (busy == objects)
        return 6;
    if (denied > 0)
        return 3;
    if (group1381 > 0)
        return 5;
    if (busy > 0)
        return 7;
    return 8;
}

// The drive lists.

void CManager_Impl::ReleaseAllDevices()
{
    static_cast<IManager*>(this)->ReleaseDevices(nullptr);
    UnloadAspiManager();
}

std::int32_t CManager_Impl::GetWriterCount() { return static_cast<std::int32_t>(writers_.size()); }
std::int32_t CManager_Impl::GetReaderCount() { return static_cast<std::int32_t>(readers_.size()); }
std::int32_t CManager_Impl::GetDriveCount() { return static_cast<std::int32_t>(drives_.size()); }

namespace {

// An index from the host is checked: outside the list it gives null.
IInterface* referencedAt(const std::vector<IInterface*>& list, std::int32_t index)
{
    if (index < 0 || std::size_t(index) >= list.size())
        return nullptr;
    IInterface* p = list[std::size_t(index)];
    p->AddRef();
    return p;
}

} // namespace

// The drive lists hold the drive objects' interfaces, whose root IInterface sits at their
// start; the enumeration stores each side as the list's interface.
ICDWriter* CManager_Impl::GetWriter(std::int32_t index)
{
    return reinterpret_cast<ICDWriter*>(referencedAt(writers_, index));
}

ICDReader_Internal* CManager_Impl::GetReader(std::int32_t index)
{
    return reinterpret_cast<ICDReader_Internal*>(referencedAt(readers_, index));
}

ICDReader_Internal* CManager_Impl::GetDrive(std::int32_t index)
{
    return reinterpret_cast<ICDReader_Internal*>(referencedAt(drives_, index));
}

void CManager_Impl::ReleaseDevices(IStatusDeviceManager* statusDevices)
{
    IStatusDeviceManager* target = statusDevices ? statusDevices : ownStatusDeviceManager();
    // A host's registry that the drives joined would otherwise keep naming them once they
    // are gone, when the release names another (the manager's own, at the tear-down too).
    IStatusDeviceManager* joined = driveTables_ && driveTables_->registry ? driveTables_->registry : target;
    releaseEntries(writers_);
    releaseEntries(readers_);
    for (IInterface* drive : drives_) {
        if (Ref<IStatusDevice> device = queryAs<IStatusDevice>(drive, iid::StatusDevice)) {
            joined->RemoveStatusDevice(device.get());
            if (target != joined)
                target->RemoveStatusDevice(device.get());
        }
        drive->Release();
    }
    drives_.clear();
    if (driveTables_) {
        for (MediaDriver& record : driveTables_->records)
            FreeMediaOpTables(&record);
        driveTables_->records.clear();
        driveTables_->registry = nullptr;
    }
    enumerated_ = false;
}

std::uint8_t CManager_Impl::SetExtendedDriveSearch(std::uint8_t on) { return extendedDriveSearch_ = on; }
std::uint8_t CManager_Impl::GetExtendedDriveSearch() { return extendedDriveSearch_; }

void ManagerDriveTablesDelete::operator()(ManagerDriveTables* tables) const
{
    delete tables;
}

ManagerDriveTables& CManager_Impl::driveTables()
{
    if (!driveTables_)
        driveTables_.reset(new ManagerDriveTables);
    return *driveTables_;
}

void CManager_Impl::setDriverSelector(drvdb::MediaDriverSelector selector)
{
    driveTables().selectDriver = selector;
}

} // namespace orbx

#include "disc/SystemInfoReport.h"

#include "core/CMonitorInfo.h"
#include "disc/DriveReportSections.h"
#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/MessageXml.h"
#include "core/OsQueries.h"
#include "orbx/ProcessorInfoRecord.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "driver/BusScan.h"
#include "tavu/XmlText.h"

#include "tinyxml.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace orbx {

namespace {

constexpr int kBuildBranch = 1;
constexpr int kBuildNumber = 1705;
constexpr double kBytesPerGB = 1073741824.0;
constexpr std::size_t kRegistryTextLimit = 40;
constexpr wchar_t kPassThroughModule[] = L"vor_spti.dll";
constexpr char kBusDriverConfigKey[] = "SOFTWARE\\vortanix\\driver2ext\\busdriverconfig";
constexpr char kBufferSizesKey[] = "SOFTWARE\\vortanix\\DRIVER2EXT\\BUSDRIVERCONFIG";
constexpr char kWinlogonKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr char kCdromClassKey[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E965-E325-11CE-BFC1-08002BE10318}";

double gigabytes(std::uint64_t bytes) { return double(bytes) / kBytesPerGB; }

struct RegistryKey {
    HKEY handle = nullptr;
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey()
    {
        if (handle)
            RegCloseKey(handle);
    }
    bool open(HKEY root, const char* path) { return RegOpenKeyExA(root, path, 0, KEY_READ, &handle) == ERROR_SUCCESS; }
};

// A 4-byte value of an opened key; -1 when the key or the value is missing, or the value has
// another length: the enumeration and the driver layer then use no setting either, and the
// report shows what they use.
std::int32_t readNumber(const RegistryKey& key, const char* value)
{
    DWORD data = 0, size = sizeof data;
    if (!key.handle || RegQueryValueExA(key.handle, value, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size) !=
                           ERROR_SUCCESS || size != sizeof data)
        return -1;
    return static_cast<std::int32_t>(data);
}

const char* rootName(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_CONFIG)
        return "HKEY_CURRENT_CONFIG";
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_PERFORMANCE_DATA)
        return "HKEY_PERFORMANCE_DATA";
    if (root == HKEY_USERS)
        return "HKEY_USERS";
    return "";
}

const char* driveTypeName(UINT type)
{
    static const char* const names[] = {"UNKNOWN", "NO ROOT DIR", "REMOVABLE", "FIXED", "REMOTE", "CD-ROM", "RAM-DISK"};
    return type < std::size(names) ? names[type] : "UNKNOWN";
}

// One value's element: the text types cut after their 40th character, a 4-byte REG_DWORD as
// a signed number, anything else by its type number alone.
TiXmlElement registryValue(const char* name, DWORD type, const BYTE* data, DWORD size)
{
    TiXmlElement value("win32:regvalue");
    value.SetAttribute("name", name);
    const char* text = reinterpret_cast<const char*>(data);
    if (type == REG_SZ || type == REG_MULTI_SZ) {
        value.SetAttribute("type", type == REG_SZ ? "REG_SZ" : "REG_MULTI_SZ");
        const std::string cut(text, std::min<std::size_t>(size, kRegistryTextLimit));
        auto addString = [&](std::size_t at, std::size_t end) {
            TiXmlElement string("win32:regstring");
            string.SetAttribute("value", cut.substr(at, end - at).c_str());
            value.InsertEndChild(string);
        };
        if (type == REG_SZ) {
            addString(0, std::min(cut.find('\0'), cut.size()));
        } else {
            // The strings up to the empty one that ends the list, or up to the cut.
            for (std::size_t at = 0; at < cut.size() && cut[at] != '\0';) {
                const std::size_t end = std::min(cut.find('\0', at), cut.size());
                addString(at, end);
                at = end + 1;
            }
        }
    } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        value.SetAttribute("type", "REG_DWORD");
        std::int32_t number = 0;
        std::memcpy(&number, data, sizeof number);
        TiXmlElement dword("win32:regdword");
        dword.SetAttribute("value", number);
        value.InsertEndChild(dword);
    } else {
        value.SetAttribute("type", static_cast<int>(type));
    }
    return value;
}

TiXmlElement processorSection(IManager* manager)
{
    ProcessorInfoRecord record;
    manager->GetProcessorInfo(&record);
    // By meaning: "name" is the brand text, "vendor" the twelve CPUID characters.
    TiXmlElement processor("processor");
    processor.SetAttribute("name", record.brandName);
    processor.SetAttribute("vendor", record.vendor);
    processor.SetAttribute("family", record.family);
    processor.SetAttribute("model", record.model);
    processor.SetAttribute("step", record.stepping);
    processor.SetAttribute("frequency", static_cast<int>(record.frequency));
    return processor;
}

TiXmlElement osSection()
{
    TiXmlElement os("os");
    std::string displayName;
    GetOsDisplayName(&displayName);  // its text also when it fails: empty or "unsupported"
    TiXmlElement name("name");
    name.InsertEndChild(TiXmlText(displayName.c_str()));
    os.InsertEndChild(name);
    OsVersionInfo version;
    if (GetOsVersion(&version)) {
        TiXmlElement v("win32:osversion");
        v.SetAttribute("major", static_cast<int>(version.major));
        v.SetAttribute("minor", static_cast<int>(version.minor));
        v.SetAttribute("platformid", static_cast<int>(version.platformId));
        v.SetAttribute("build", static_cast<int>(version.build));
        os.InsertEndChild(v);
    }
    TiXmlElement win64("win64info");
    win64.SetAttribute("iswow64", IsRunningUnderWow64() ? 1 : 0);
    os.InsertEndChild(win64);
    TiXmlElement language("language");
    language.SetAttribute("iso-code", GetUserLocaleIsoCode().c_str());
    os.InsertEndChild(language);
    return os;
}

TiXmlElement memorySection()
{
    TiXmlElement memory("memory");
    SetDoubleAttribute(memory, "physicaltotalgb", gigabytes(GetTotalPhysicalMemory()));
    SetDoubleAttribute(memory, "physicalavailgb", gigabytes(GetAvailablePhysicalMemory()));
    SetDoubleAttribute(memory, "virtualtotalgb", gigabytes(GetTotalVirtualMemory()));
    SetDoubleAttribute(memory, "virtualavailgb", gigabytes(GetAvailableVirtualMemory()));
    SetDoubleAttribute(memory, "extvirtualgb", gigabytes(GetAvailableExtendedVirtualMemory()));
    return memory;
}

TiXmlElement monitorsSection()
{
    TiXmlElement monitors("monitors");
    try {
        CMonitorInfo info;
        const std::int32_t count = info.GetMonitorCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t x = 0, y = 0, width = 0, height = 0;
            info.GetMonitorRect(i, &x, &y, &width, &height);
            TiXmlElement monitor("monitor");
            monitor.SetAttribute("x", x);
            monitor.SetAttribute("y", y);
            monitor.SetAttribute("width", width);
            monitor.SetAttribute("height", height);
            monitor.SetAttribute("bpp", info.GetBitsPerPixel(i));
            monitors.InsertEndChild(monitor);
        }
    } catch (...) {
        // The section ends with the monitors it holds; the report goes on.
    }
    return monitors;
}

// Restores the error mode however the drive loop ends.
class CriticalErrorsQuiet {
public:
    CriticalErrorsQuiet() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    CriticalErrorsQuiet(const CriticalErrorsQuiet&) = delete;
    CriticalErrorsQuiet& operator=(const CriticalErrorsQuiet&) = delete;
    ~CriticalErrorsQuiet() { SetErrorMode(previous_); }

private:
    UINT previous_;
};

TiXmlElement drivesSection()
{
    using FreeSpaceFn = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto freeSpace =
        kernel ? reinterpret_cast<FreeSpaceFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA")))
               : nullptr;
    TiXmlElement drives("win32:drives");
    const CriticalErrorsQuiet quiet;  // no dialog for a drive without a medium
    // A: and B: are never listed: asking a floppy drive can take seconds.
    DWORD mask = GetLogicalDrives() >> 2;
    for (char letter = 'C'; mask != 0; ++letter, mask >>= 1) {
        if (!(mask & 1))
            continue;
        char root[4] = {letter, ':', '\\', '\0'};
        const UINT type = GetDriveTypeA(root);
        TiXmlElement drive("win32:drive");
        drive.SetAttribute("path", root);
        drive.SetAttribute("type", driveTypeName(type));
        if (type == DRIVE_FIXED) {
            ULARGE_INTEGER available{}, total{}, free{};
            if (freeSpace && freeSpace(root, &available, &total, &free)) {
                SetDoubleAttribute(drive, "freeGB", gigabytes(available.QuadPart));
                SetDoubleAttribute(drive, "totalGB", gigabytes(total.QuadPart));
            }
            char fileSystem[MAX_PATH + 1] = {};
            if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, fileSystem, sizeof fileSystem))
                fileSystem[0] = '\0';
            drive.SetAttribute("filesystem", fileSystem);
        }
        drives.InsertEndChild(drive);
    }
    return drives;
}

// The ASPI module in use. Without one the element stays empty: asked for the null handle,
// Windows would name the host's executable instead.
TiXmlElement dllsSection(IManager* manager)
{
    TiXmlElement dlls("win32:dlls");
    TiXmlElement dll("win32:dll");
    if (HMODULE module = GetAspiModuleHandle()) {
        if (Ref<IString> path = Ref<IString>::adopt(GetModuleFilePath(module))) {
            if (Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(path.get())))
                dll.SetAttribute("ref", url->GetA());
            AppendModuleVersion(path.get(), &dll);
        }
    }
    dlls.InsertEndChild(dll);
    return dlls;
}

TiXmlElement setting(const char* name, std::int32_t value)
{
    TiXmlElement element(name);
    element.SetAttribute("value", value);
    return element;
}

TiXmlElement settingsSection()
{
    TiXmlElement settings("orbx:settings");
    RegistryKey exact;
    exact.open(HKEY_LOCAL_MACHINE, kBusDriverConfigKey);
    settings.InsertEndChild(setting("orbx:exactreadbuffersize", readNumber(exact, "ExactReadBufferSize")));
    RegistryKey sizes;
    if (!sizes.open(HKEY_CURRENT_USER, kBufferSizesKey))
        sizes.open(HKEY_LOCAL_MACHINE, kBufferSizesKey);
    settings.InsertEndChild(setting("orbx:dvdmaxbuffersize", readNumber(sizes, "DVDMaxBufferSize")));
    settings.InsertEndChild(setting("orbx:cdmaxbuffersize", readNumber(sizes, "CDMaxBufferSize")));
    return settings;
}

TiXmlElement osSettingsSection()
{
    TiXmlElement settings("orbx:ossettings");
    AppendRegistryKeyReport(HKEY_LOCAL_MACHINE, kWinlogonKey, "allocatecdroms", &settings);
    TiXmlElement admin("orbx:admin");
    std::int32_t member = 0;
    if (::IsUserAdmin(&member))
        admin.SetAttribute("value", member ? "true" : "false");
    settings.InsertEndChild(admin);
    AppendRegistryKeyReport(HKEY_LOCAL_MACHINE, kCdromClassKey, nullptr, &settings);
    return settings;
}

// The pass-through module's own log, when it is loaded and offers one: its XML form wrapped
// in one element, else its plain form; text that does not parse is kept as CDATA.
void appendPassThroughLog(IManager* manager, TiXmlElement& root)
{
    using LogFn = const wchar_t*(__cdecl*)();
    HMODULE module = GetModuleHandleW(kPassThroughModule);
    if (!module)
        return;
    bool wrapped = true;
    auto log = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetInitLogXml")));
    if (!log) {
        wrapped = false;
        log = reinterpret_cast<LogFn>(reinterpret_cast<void*>(GetProcAddress(module, "GetInitLog")));
    }
    const wchar_t* wide = log ? log() : nullptr;
    if (!wide)
        return;
    Ref<IString> string = Ref<IString>::adopt(manager->CreateStringW(wide, -1));
    if (!string)
        return;
    std::string text = string->GetA();
    if (wrapped)
        text = "<vorspti>\n" + text + "\n</vorspti>";
    TiXmlDocument parsed;
    tavu::parseXmlText(parsed, text, TIXML_DEFAULT_ENCODING);
    if (!parsed.Error() && parsed.RootElement()) {
        TiXmlElement element("vorsptielement");
        element.InsertEndChild(*parsed.RootElement());
        root.InsertEndChild(element);
    } else {
        TiXmlElement element("invalid-element");
        TiXmlText kept(text.c_str());
        // A CDATA section ends at the first "]]>", and the text after it would end the
        // document: such a text is kept escaped, which reads back the same.
        kept.SetCDATA(text.find("]]>") == std::string::npos);
        element.InsertEndChild(kept);
        root.InsertEndChild(element);
    }
}

} // namespace

std::string FormatDouble(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

void SetDoubleAttribute(TiXmlElement& element, const char* name, double value)
{
    element.SetAttribute(name, FormatDouble(value).c_str());
}

bool AppendRegistryKeyReport(HKEY__* root, const char* path, const char* valueName, TiXmlElement* parent)
{
    TiXmlElement key("win32:regkey");
    key.SetAttribute("hkey", rootName(root));
    key.SetAttribute("path", path);
    RegistryKey opened;
    bool queried = false;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (opened.open(root, path) &&
        RegQueryInfoKeyW(opened.handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                         &longestData, nullptr, nullptr) == ERROR_SUCCESS) {
        queried = true;
        // The lengths are the wide forms'; a narrow name may take two bytes a character.
        std::vector<char> name(std::size_t(longestName) * 2 + 2);
        std::vector<BYTE> data(std::size_t(longestData) + 2);
        for (DWORD i = 0; i < count; ++i) {
            DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()), type = 0;
            if (RegEnumValueA(opened.handle, i, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength) !=
                ERROR_SUCCESS)
                continue;
            if (valueName && _stricmp(name.data(), valueName) != 0)
                continue;
            key.InsertEndChild(registryValue(name.data(), type, data.data(), dataLength));
        }
    }
    if (parent)
        parent->InsertEndChild(key);
    return queried;
}

void AppendModuleVersion(IString* path, TiXmlElement* element)
{
    if (!path || !element)
        return;
    const char* file = path->GetA();
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0)
        return;
    std::vector<BYTE> resource(size);
    if (!GetFileVersionInfoA(file, 0, size, resource.data()))
        return;
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    std::string description, version = "UNKNOWN VERSION";
    if (VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                       &length) &&
        translations && length >= sizeof(Translation)) {
        auto entry = [&](const char* name) -> const char* {
            char query[64];
            std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translations[0].language,
                          translations[0].codePage, name);
            char* text = nullptr;
            UINT chars = 0;
            return VerQueryValueA(resource.data(), query, reinterpret_cast<void**>(&text), &chars) && text ? text
                                                                                                           : nullptr;
        };
        if (const char* text = entry("FileDescription"))
            description = text;
        if (const char* text = entry("FileVersion"))
            version = text;
    }
    TiXmlElement child("description");
    child.InsertEndChild(TiXmlText(description.c_str()));
    element->InsertEndChild(child);
    element->SetAttribute("version", version.c_str());
}

std::string BuildSystemInfoReport(const SystemInfoSources& sources, std::uint32_t sections)
{
    TiXmlElement root("system-info");
    root.SetAttribute("xmlns:orbx", kOrbxReportNamespace);
    root.SetAttribute("xmlns:win32", kWin32ReportNamespace);
    root.SetAttribute("xmlns:orbxdriver", kOrbxDriverReportNamespace);
    TiXmlElement build("orbx:build-info");
    build.SetAttribute("branch", kBuildBranch);
    build.SetAttribute("build", kBuildNumber);
    root.InsertEndChild(build);

    if (sections & kSectionProcessor)
        root.InsertEndChild(processorSection(sources.manager));
    if (sections & kSectionOs)
        root.InsertEndChild(osSection());
    if (sections & kSectionMemory)
        root.InsertEndChild(memorySection());
    if (sections & kSectionMonitors)
        root.InsertEndChild(monitorsSection());
    if (sections & kSectionWmiDrives)
        AppendWmiDrives(&root);
    if (sections & kSectionWin32Drives)
        root.InsertEndChild(drivesSection());
    if (sections & kSectionSettings) {
        root.InsertEndChild(dllsSection(sources.manager));
        root.InsertEndChild(settingsSection());
        root.InsertEndChild(osSettingsSection());
        appendPassThroughLog(sources.manager, root);
        AppendOrbxDevices(sources, &root);
        if (sources.enumeration)
            root.InsertEndChild(*sources.enumeration);
    }

    TiXmlDocument document;
    document.InsertEndChild(root);
    tavu::makeXmlAllowed(document);
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.CStr();
}

} // namespace orbx

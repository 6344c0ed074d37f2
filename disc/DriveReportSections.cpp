/*
 * Adds two sections to the system report: "wmi-drives", read from objects that the pass-through
 * module exports, and "orbx:devices", read from the library's own drive objects. Each drive
 * becomes one element, built completely by a helper and then copied into its section. Capabilities
 * are asked per disc type and written through CapabilityWriter. Drive objects and database records
 * are paired by index, so both lists must have the same order. A section is added even when it
 * holds no drive.
 */
#include "disc/DriveReportSections.h"

#include "core/DiscType.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/SystemInfoReport.h"
#include "core/Win32.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "orbx/DriveInfo.h"
#include "orbx/ReaderCaps.h"
#include "orbx/WriterCaps.h"
#include "drvdb/DriverMapping.h"
#include "platform/vor_spti/ICdRomObject.h"

#include "tinyxml.h"

#include <string>

namespace orbx {

namespace {

constexpr wchar_t kPassThroughModule[] = L"vor_spti.dll";
// deviceElement walks the types 0 to 19.
constexpr std::int32_t kDiscTypeCount = 20;
// The SCSI peripheral device type of CD and DVD drives; other devices get no capabilities.
constexpr std::uint8_t kCdDvdDeviceType = 5;
constexpr std::int32_t kLastCdType = 2;  // CD-ROM, CD-R, CD-RW: the types with CD extras

// Finds an export of the module only if the process has already loaded it; nothing is loaded here
// and no module reference is taken. Null when the module or the export is missing. F must match
// the export's real signature and calling convention, since the casts check neither.
template <class F> F passThroughExport(const char* name)
{
    HMODULE module = GetModuleHandleW(kPassThroughModule);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The system's text for a Windows error, its closing line break kept; empty when it has none.
std::string systemErrorText(std::int32_t code)
{
    if (code == 0)
        return "no Error";
    char* text = nullptr;
    // With ALLOCATE_BUFFER Windows allocates the text and stores its address through the pointer
    // passed as the buffer, hence the cast of &text and the LocalFree below. IGNORE_INSERTS keeps
    // placeholders such as %1 as they are, because no arguments are given for them.
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // n counts the characters without the terminator and is 0 on failure, which gives the empty
    // text.
    std::string result = n && text ? std::string(text, n) : std::string();
    if (text)
        LocalFree(text);
    return result;
}

TiXmlElement valued(const char* name, const char* attribute, const char* value)
{
    TiXmlElement element(name);
    element.SetAttribute(attribute, value);
    return element;
}

TiXmlElement valued(const char* name, const char* attribute, int value)
{
    TiXmlElement element(name);
    element.SetAttribute(attribute, value);
    return element;
}

// The entry form shared by the power and the capability lists: the number with its description.
TiXmlElement attribute(int value, const char* description)
{
    TiXmlElement element("attribute");
    element.SetAttribute("value", value);
    element.SetAttribute("descr", description);
    return element;
}

TiXmlElement wmiDrive(vor_spti::ICdRomObject& o)
{
    TiXmlElement drive("drive");
    drive.SetAttribute("caption", o.caption());
    drive.SetAttribute("state", o.state());
    drive.SetAttribute("blockedstate", o.blockedState());
    drive.SetAttribute("blockedreason", o.blockedReason());
    // Read once, so that the code and the text made from it belong together.
    const std::int32_t initError = o.initErrorCode();
    drive.SetAttribute("InitDeviceErrorCode", initError);
    drive.SetAttribute("InitDeviceError", systemErrorText(initError).c_str());
    drive.SetAttribute("drive-letter", o.driveLetter());

    const std::int32_t availability = o.availability();
    TiXmlElement available("available");
    available.SetAttribute("value", availability);
    available.SetAttribute("descr", o.availabilityDescription(availability));
    drive.InsertEndChild(available);
    TiXmlElement manufacturer("manufacturer");
    manufacturer.SetAttribute("name", o.manufacturer());
    manufacturer.SetAttribute("mfrrevisionlevel", o.mfrAssignedRevisionLevel());
    manufacturer.SetAttribute("revisionlevel", o.revisionLevel());
    drive.InsertEndChild(manufacturer);
    drive.InsertEndChild(valued("name", "value", o.name()));
    drive.InsertEndChild(valued("description", "value", o.description()));
    TiXmlElement lastError("lasterror");
    lastError.SetAttribute("code", o.lastErrorCode());
    // Flags are written as 1 or 0, here and in the elements below.
    lastError.SetAttribute("cleared", o.errorCleared() ? 1 : 0);
    drive.InsertEndChild(lastError);
    TiXmlElement configManager("configmanager");
    configManager.SetAttribute("userconfig", o.configManagerUserConfig() ? 1 : 0);
    configManager.SetAttribute("install-errorcode", o.configManagerErrorCode());
    drive.InsertEndChild(configManager);
    drive.InsertEndChild(valued("pnp-id", "value", o.pnpDeviceId()));
    drive.InsertEndChild(valued("scsibus", "value", o.scsiBus()));
    drive.InsertEndChild(valued("scsilogicalunit-lun", "value", o.scsiLogicalUnit()));
    drive.InsertEndChild(valued("scsiport", "value", o.scsiPort()));
    drive.InsertEndChild(valued("scsitarget", "value", o.scsiTargetId()));
    TiXmlElement power("powermanagement");
    power.SetAttribute("supported", o.powerManagementSupported() ? 1 : 0);
    for (std::int32_t i = 0, n = o.powerCapabilityCount(); i < n; ++i)
        power.InsertEndChild(attribute(o.powerCapability(i), o.powerCapabilityDescription(i)));
    drive.InsertEndChild(power);
    TiXmlElement capabilities("capabilities");
    for (std::int32_t i = 0, n = o.capabilityCount(); i < n; ++i)
        capabilities.InsertEndChild(attribute(o.capability(i), o.capabilityDescription(i)));
    drive.InsertEndChild(capabilities);
    return drive;
}

// One "orbxdriver:p" per capability of a disc type.
class CapabilityWriter {
public:
    // Keeps a reference to the parent and the bare pointer to the type name, so both must outlive
    // the writer.
    CapabilityWriter(TiXmlElement& parent, std::int32_t discType) : parent_(parent), name_(discTypeName(discType)) {}
    void operator()(const char* id, int value)
    {
        TiXmlElement p("orbxdriver:p");
        p.SetAttribute("dt", name_);
        p.SetAttribute("id", id);
        p.SetAttribute("value", value);
        parent_.InsertEndChild(p);
    }

private:
    TiXmlElement& parent_;
    const char* name_;
};

// The records hold speed factors; the report gives the drive's speed in kB/s of the disc
// type, the fraction dropped.
int kiloBytesPerSecond(double factor, std::int32_t discType)
{
    return static_cast<int>(ORBX_XSpeedToKBSSpeed(factor, discType));
}

void readCapabilities(ICDReader* reader, std::int32_t dt, TiXmlElement& parent)
{
    CapabilityWriter p(parent, dt);
    ReaderCaps caps{};
    // A type that cannot be asked is still listed, with "Caps_Read" 0 as its only entry.
    if (!reader->GetReadCaps(dt, &caps)) {
        p("Caps_Read", 0);
        return;
    }
    p("Caps_Read", caps.read);
    p("Caps_ReadMaxSpeed", kiloBytesPerSecond(caps.maxSpeed, dt));
    // For types above 2 the CD entries are left out, not written as 0.
    if (dt > kLastCdType)
        return;
    p("Caps_ReadAudio", caps.readAudio);
    p("Caps_ReadAudioCorrect", caps.readAudioAccurate);
    p("Caps_ReadSubChannel", caps.readSubChannel);
    p("Caps_ReadCDText", caps.readCDText);
    p("Caps_JitterCorrectionOverlap", caps.jitterOverlap);
}

void writeCapabilities(ICDWriter* writer, std::int32_t dt, TiXmlElement& parent)
{
    WriterCaps caps{};
    // Unlike in readCapabilities, a drive without a writer interface or a refused type leaves no
    // entry at all.
    if (!writer || !writer->GetWriterCaps(dt, &caps))
        return;
    CapabilityWriter p(parent, dt);
    p("Caps_Write", caps.write);
    p("Caps_WriteMaxSpeed", kiloBytesPerSecond(caps.maxSpeed, dt));
    p("Caps_Simulate", caps.simulate);
    p("Caps_WriteTAO", caps.tao);
    p("Caps_WriteDAO", caps.dao);
    p("Caps_SimulateDAO", caps.simulateDao);
    p("Caps_WriteBurnProof", caps.burnProof);
    p("Caps_WriteSAO", caps.sao);
    p("Caps_WriteREALSAO", caps.realSao);
    p("Caps_SimulateREALSAO", caps.simulateRealSao);
    // The sub-channel and raw modes are reported for the CD types alone.
    if (dt > kLastCdType)
        return;
    p("Caps_WriteDAOSubChannel", caps.daoSubChannel);
    p("Caps_WriteDAORAW", caps.daoRaw);
    p("Caps_WriteDAORAWMS", caps.daoRawMs);
}

TiXmlElement deviceElement(ICDReader_Internal* drive, const MediaDriver* record)
{
    // A drive whose information cannot be read shows zeros and empty texts.
    DriveInfo info{};
    drive->GetDeviceInfo(&info);
    TiXmlElement device("orbx:device");
    TiXmlElement connection("orbx:connection");
    // The address bytes are shown as signed numbers, as in the drive locator: 0xFF gives -1.
    connection.SetAttribute("host", static_cast<std::int8_t>(info.hostAdapter));
    connection.SetAttribute("target", static_cast<std::int8_t>(info.target));
    connection.SetAttribute("lun", static_cast<std::int8_t>(info.lun));
    connection.SetAttribute("transfersize", static_cast<int>(info.maxTransferLength));
    connection.SetAttribute("path", info.driveLetter);
    device.InsertEndChild(connection);
    TiXmlElement identification("orbx:identification");
    identification.SetAttribute("id", info.vendorProduct);
    identification.SetAttribute("vendor", info.vendor);
    identification.SetAttribute("product-name", info.product);
    identification.SetAttribute("firmware", info.revision);
    identification.SetAttribute("type", info.deviceType);
    device.InsertEndChild(identification);
    // Other device types end here, with their connection and identification only.
    if (info.deviceType != kCdDvdDeviceType)
        return device;

    TiXmlElement capabilities("orbx:capabilities");
    Ref<ICDReader> reader = queryAs<ICDReader>(drive, iid::CDReader);
    // Without a reader interface the capabilities stay empty and no "orbx:driver" follows.
    if (!reader) {
        device.InsertEndChild(capabilities);
        return device;
    }
    // May be null; writeCapabilities checks for that.
    Ref<ICDWriter> writer = queryAs<ICDWriter>(drive, iid::CDWriter);
    for (std::int32_t dt = 0; dt < kDiscTypeCount; ++dt) {
        // Each type is reported from one side: a writeable type by its write capabilities, another
        // by its read capabilities. This keeps to one "Caps_" group per type.
        if (ORBX_IsDiscTypeWriteable(dt))
            writeCapabilities(writer.get(), dt, capabilities);
        else
            readCapabilities(reader.get(), dt, capabilities);
    }
    device.InsertEndChild(capabilities);
    TiXmlElement driver("orbx:driver");
    driver.SetAttribute("default-driver-name", info.name);
    // Without a record the driver element carries just the default name.
    if (record)
        drvdb::WriteDriverMappingReport(*record, &driver);
    device.InsertEndChild(driver);
    return device;
}

} // namespace

void AppendWmiDrives(TiXmlElement* root)
{
    using CountFn = int(__cdecl*)();
    using ObjectFn = vor_spti::ICdRomObject*(__cdecl*)(int);
    TiXmlElement drives("wmi-drives");
    try {
        auto count = passThroughExport<CountFn>("GetWmiCDRomCount");
        // A missing module or export counts as no drives, and the section stays empty.
        const int n = count ? count() : 0;
        for (int i = 0; i < n; ++i) {
            auto object = passThroughExport<ObjectFn>("GetWmiCDRomObject");
            // The drive element is finished before it is inserted, so an exception while reading
            // one leaves no half-filled entry. An index without an object is passed over.
            if (vor_spti::ICdRomObject* o = object ? object(i) : nullptr)
                drives.InsertEndChild(wmiDrive(*o));
        }
    } catch (...) {
        // The drives read so far stand; the report goes on.
    }
    // Stands after the try block so that the section is added after an exception too.
    root->InsertEndChild(drives);
}

void AppendOrbxDevices(const SystemInfoSources& sources, TiXmlElement* root)
{
    TiXmlElement devices("orbx:devices");
    // Both lists are read through their pointers without a test, so the caller must set drives
    // and, if there is a drive, records.
    const std::vector<IInterface*>& drives = *sources.drives;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        // The list holds each drive by its reader interface.
        auto* drive = reinterpret_cast<ICDReader_Internal*>(drives[i]);
        // The record list may be shorter: with 3 drives and 2 records the third drive gets null
        // and is reported without a driver mapping.
        const MediaDriver* record = i < sources.records->size() ? &(*sources.records)[i] : nullptr;
        devices.InsertEndChild(deviceElement(drive, record));
    }
    root->InsertEndChild(devices);
}

} // namespace orbx

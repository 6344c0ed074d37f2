#pragma once
// The system-information document: the frame, the machine, Windows and settings sections and
// the registry and module-version elements they are made of. The drive sections are
// DriveReportSections.h's. Nothing here reports to a status device or sets the last error:
// a query that fails leaves its attribute or element out, or writes its stated default.
#include "driver/MediaDriver.h"

#include <cstdint>
#include <string>
#include <vector>

class TiXmlElement;
struct HKEY__;

namespace orbx {

class IInterface;
class IManager;
class IString;

// The section bits of IManager slot 25, in document order; other bits are ignored.
enum SystemInfoSection : std::uint32_t {
    kSectionProcessor = 0x01,
    kSectionOs = 0x02,
    kSectionMemory = 0x04,
    kSectionMonitors = 0x08,
    kSectionWmiDrives = 0x10,
    kSectionWin32Drives = 0x20,
    kSectionSettings = 0x40,  // modules, settings, the pass-through log, the drives, the enumeration
};

// What the report reads of the manager.
struct SystemInfoSources {
    IManager* manager;                       // slots 38, 42, 60 and 77
    const std::vector<IInterface*>* drives;  // the drive list, in order
    const std::vector<MediaDriver>* records; // each drive's own driver record, in step with drives
    const TiXmlElement* enumeration;         // the last enumeration's report; null before the first
};

// The printed document (tab indent, "\n" line breaks, no declaration).
std::string BuildSystemInfoReport(const SystemInfoSources& sources, std::uint32_t sections);

// "%g" in the "C" locale, whatever locale the host set: six significant digits, a point.
std::string FormatDouble(double value);
void SetDoubleAttribute(TiXmlElement& element, const char* name, double value);

// A "win32:regkey" of the key under root, with all its values or only the one named (letter
// case aside), added to parent even when the key does not open. True when the key was opened
// and queried.
bool AppendRegistryKeyReport(HKEY__* root, const char* path, const char* valueName, TiXmlElement* parent);

// "version" and a "description" child from the file's version resource; nothing when the
// file has none.
void AppendModuleVersion(IString* path, TiXmlElement* element);

} // namespace orbx

#pragma once
// The two drive sections of the system-information document: "wmi-drives", what the
// pass-through module knows of the system's CD-ROM devices, and "orbx:devices", the manager's
// drive objects with their capabilities per disc type and their driver mapping.
class TiXmlElement;

namespace orbx {

struct SystemInfoSources;

// Adds "wmi-drives" to root; an exception while the module's objects are read ends the list
// there, and the element is still added.
void AppendWmiDrives(TiXmlElement* root);
void AppendOrbxDevices(const SystemInfoSources& sources, TiXmlElement* root);

} // namespace orbx

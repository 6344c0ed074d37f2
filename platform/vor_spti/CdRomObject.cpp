#include "platform/vor_spti/CdRomObject.h"

#include <cstdlib>
#include <strings.h>

namespace vor_spti {
namespace {

// The value names of the system's CD-ROM drive class for these three lists.
const char* const kCapabilityNames[] = {"Unknown", "Other", "Sequential Access", "Random Access", "Supports Writing",
                                        "Encryption", "Compression", "Supports Removable Media", "Manual Cleaning",
                                        "Automatic Cleaning", "SMART Notification", "Supports Dual Sided Media",
                                        "Predismount Eject Not Required"};
const char* const kPowerCapabilityNames[] = {"Unknown", "Not Supported", "Disabled", "Enabled",
                                             "Power Saving Modes Entered Automatically", "Power State Settable",
                                             "Power Cycling Supported", "Timed Power On Supported"};
const char* const kAvailabilityNames[] = {
    "",        "Other",        "Unknown",      "Running/Full Power",    "Warning",  "In Test",  "Not Applicable",
    "Power Off", "Off Line",   "Off Duty",     "Degraded",              "Not Installed", "Install Error",
    "Power Save - Unknown",    "Power Save - Low Power Mode",           "Power Save - Standby", "Power Cycle",
    "Power Save - Warning",    "Paused",       "Not Ready",             "Not Configured", "Quiesced"};

template <size_t N> const char* nameOf(const char* const (&names)[N], int32_t value) {
  return value >= 0 && value < static_cast<int32_t>(N) ? names[value] : "";
}

bool parseInt(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 0);
  if (!end || *end || n < INT32_MIN || n > UINT32_MAX) return false;
  *out = static_cast<int32_t>(n);
  return true;
}

bool parseBool(const std::string& text, bool* out) {
  if (text == "0" || text == "1") {
    *out = text == "1";
    return true;
  }
  return false;
}

bool parseList(const std::string& text, std::vector<int32_t>* out) {
  std::vector<int32_t> list;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(pos, comma - pos);
    pos = comma + 1;
    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
    while (!item.empty() && item.back() == ' ') item.pop_back();
    int32_t v = 0;
    if (!parseInt(item, &v)) return false;
    list.push_back(v);
  }
  *out = std::move(list);
  return true;
}

}  // namespace

bool CdRomValues::set(const std::string& key, const std::string& value) {
  struct Text {
    const char* key;
    std::string CdRomValues::*field;
  };
  static const Text texts[] = {
      {"DeviceId", &CdRomValues::deviceId},
      {"Status", &CdRomValues::status},
      {"Name", &CdRomValues::name},
      {"MediaType", &CdRomValues::mediaType},
      {"State", &CdRomValues::state},
      {"DriveLetter", &CdRomValues::driveLetter},
      {"PnpDeviceId", &CdRomValues::pnpDeviceId},
      {"Caption", &CdRomValues::caption},
      {"Description", &CdRomValues::description},
      {"SystemName", &CdRomValues::systemName},
      {"CreationClassName", &CdRomValues::creationClassName},
      {"ErrorDescription", &CdRomValues::errorDescription},
      {"VolumeName", &CdRomValues::volumeName},
      {"MfrAssignedRevisionLevel", &CdRomValues::mfrAssignedRevisionLevel},
      {"Manufacturer", &CdRomValues::manufacturer},
      {"RevisionLevel", &CdRomValues::revisionLevel},
      {"BlockedState", &CdRomValues::blockedState},
      {"BlockedReason", &CdRomValues::blockedReason},
  };
  struct Number {
    const char* key;
    int32_t CdRomValues::*field;
  };
  static const Number numbers[] = {
      {"ScsiBus", &CdRomValues::scsiBus},
      {"ScsiLogicalUnit", &CdRomValues::scsiLogicalUnit},
      {"ScsiPort", &CdRomValues::scsiPort},
      {"ScsiTargetId", &CdRomValues::scsiTargetId},
      {"Availability", &CdRomValues::availability},
      {"ConfigManagerErrorCode", &CdRomValues::configManagerErrorCode},
      {"LastErrorCode", &CdRomValues::lastErrorCode},
      {"ErrorCode", &CdRomValues::errorCode},
      {"StatusInfo", &CdRomValues::statusInfo},
  };
  struct Flag {
    const char* key;
    bool CdRomValues::*field;
  };
  static const Flag flags[] = {
      {"Working", &CdRomValues::working},
      {"ConfigManagerUserConfig", &CdRomValues::configManagerUserConfig},
      {"MediaLoaded", &CdRomValues::mediaLoaded},
      {"ErrorCleared", &CdRomValues::errorCleared},
      {"PowerManagementSupported", &CdRomValues::powerManagementSupported},
  };
  const char* k = key.c_str();
  for (const Text& t : texts)
    if (!strcasecmp(k, t.key)) {
      this->*t.field = value;
      return true;
    }
  for (const Number& n : numbers)
    if (!strcasecmp(k, n.key)) return parseInt(value, &(this->*n.field));
  for (const Flag& f : flags)
    if (!strcasecmp(k, f.key)) return parseBool(value, &(this->*f.field));
  if (!strcasecmp(k, "Capabilities")) return parseList(value, &capabilities);
  if (!strcasecmp(k, "PowerManagementCapabilities")) return parseList(value, &powerCapabilities);
  return false;
}

const char* CdRomObject::capabilityDescription(int32_t i) {
  return i >= 0 && i < capabilityCount() ? nameOf(kCapabilityNames, capability(i)) : "";
}

const char* CdRomObject::powerCapabilityDescription(int32_t i) {
  return i >= 0 && i < powerCapabilityCount() ? nameOf(kPowerCapabilityNames, powerCapability(i)) : "";
}

const char* CdRomObject::availabilityDescription(int32_t value) { return nameOf(kAvailabilityNames, value); }

}  // namespace vor_spti

#pragma once
// The module's CD-ROM objects: the values of one system CD-ROM device and the object that
// answers ICdRomObject from them. A scenario sets any value by its key (README.md).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vor_spti/ICdRomObject.h"

namespace vor_spti {

struct CdRomValues {
  std::string deviceId, status = "OK", name, mediaType = "CD-ROM", state = "running", driveLetter, pnpDeviceId;
  int32_t scsiBus = 0, scsiLogicalUnit = 0, scsiPort = 0, scsiTargetId = 0;
  std::string caption = "CD-ROM Drive";
  int32_t availability = 3;  // running, full power
  int32_t configManagerErrorCode = 0;
  bool configManagerUserConfig = false;
  std::string description = "CD-ROM Drive", systemName = "VORSPTI", creationClassName = "Win32_CDROMDrive";
  int32_t lastErrorCode = 0;
  std::string errorDescription;
  bool working = true;
  int32_t errorCode = 0;
  std::string volumeName, mfrAssignedRevisionLevel;
  bool mediaLoaded = false;
  std::string manufacturer = "(Standard CD-ROM drives)";
  bool errorCleared = false;
  int32_t statusInfo = 3;  // enabled
  std::string revisionLevel;
  bool powerManagementSupported = false;
  std::vector<int32_t> capabilities = {3, 7};  // random access, removable media
  std::vector<int32_t> powerCapabilities;
  std::string blockedState, blockedReason;

  // Sets the value that a scenario key names (letter case ignored). False for an unknown key
  // or a value the key cannot take; nothing changes then.
  bool set(const std::string& key, const std::string& value);
};

// A scenario's own settings of one object, in the order the file gave them.
using CdRomSettings = std::vector<std::pair<std::string, std::string>>;

class CdRomObject final : public ICdRomObject {
 public:
  CdRomObject(int32_t index, CdRomValues values) : index_(index), v_(std::move(values)) {}

  int32_t index() override { return index_; }
  const char* deviceId() override { return v_.deviceId.c_str(); }
  bool working() override { return v_.working; }
  const char* status() override { return v_.status.c_str(); }
  const char* name() override { return v_.name.c_str(); }
  const char* mediaType() override { return v_.mediaType.c_str(); }
  const char* state() override { return v_.state.c_str(); }
  const char* driveLetter() override { return v_.driveLetter.c_str(); }
  const char* pnpDeviceId() override { return v_.pnpDeviceId.c_str(); }
  int32_t scsiBus() override { return v_.scsiBus; }
  int32_t scsiLogicalUnit() override { return v_.scsiLogicalUnit; }
  int32_t scsiPort() override { return v_.scsiPort; }
  int32_t scsiTargetId() override { return v_.scsiTargetId; }
  const char* caption() override { return v_.caption.c_str(); }
  int32_t availability() override { return v_.availability; }
  int32_t configManagerErrorCode() override { return v_.configManagerErrorCode; }
  bool configManagerUserConfig() override { return v_.configManagerUserConfig; }
  const char* description() override { return v_.description.c_str(); }
  const char* systemName() override { return v_.systemName.c_str(); }
  const char* creationClassName() override { return v_.creationClassName.c_str(); }
  int32_t lastErrorCode() override { return v_.lastErrorCode; }
  const char* errorDescription() override { return v_.errorDescription.c_str(); }
  int32_t initErrorCode() override { return v_.errorCode; }
  const char* volumeName() override { return v_.volumeName.c_str(); }
  const char* mfrAssignedRevisionLevel() override { return v_.mfrAssignedRevisionLevel.c_str(); }
  bool mediaLoaded() override { return v_.mediaLoaded; }
  const char* manufacturer() override { return v_.manufacturer.c_str(); }
  bool errorCleared() override { return v_.errorCleared; }
  int32_t statusInfo() override { return v_.statusInfo; }
  const char* revisionLevel() override { return v_.revisionLevel.c_str(); }
  bool powerManagementSupported() override { return v_.powerManagementSupported; }
  int32_t capabilityCount() override { return static_cast<int32_t>(v_.capabilities.size()); }
  int32_t capability(int32_t i) override { return at(v_.capabilities, i); }
  const char* capabilityDescription(int32_t i) override;
  int32_t powerCapabilityCount() override { return static_cast<int32_t>(v_.powerCapabilities.size()); }
  int32_t powerCapability(int32_t i) override { return at(v_.powerCapabilities, i); }
  const char* powerCapabilityDescription(int32_t i) override;
  const char* availabilityDescription(int32_t value) override;
  const char* blockedState() override { return v_.blockedState.c_str(); }
  const char* blockedReason() override { return v_.blockedReason.c_str(); }

 private:
  static int32_t at(const std::vector<int32_t>& list, int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(i)] : 0;
  }

  int32_t index_;
  CdRomValues v_;
};

}  // namespace vor_spti

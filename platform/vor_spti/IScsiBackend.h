#pragma once
// What the ASPI entry points need from whatever answers the commands: the virtual drives of
// a scenario or the system's CD-ROM devices. Internal to this module (not an ABI).
#include <cstdint>
#include <string>

#include <vector>

#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/CdRomObject.h"
#include "platform/vor_spti/IDriveValidator.h"

namespace vor_spti {

struct AdapterInfo {
  std::string identifier;
  uint8_t targets = 0;
  uint32_t maxTransfer = 0;
};

class IScsiBackend {
 public:
  virtual ~IScsiBackend() = default;
  virtual int adapterCount() = 0;
  // The status byte of GetASPI32SupportInfo.
  virtual uint8_t supportStatus() { return kAspiSupportReady; }
  virtual bool adapterInfo(int adapter, AdapterInfo* out) = 0;
  // ASPI status; SRB_DeviceType in *type on success.
  virtual uint8_t deviceType(int adapter, int target, int lun, uint8_t* type) = 0;
  // Starts or runs an execute block (the header is already checked); the ASPI status returned
  // is SS_PENDING while the block runs on.
  virtual uint8_t execute(SrbExecScsiCmd* srb) = 0;
  virtual uint8_t abort(SrbExecScsiCmd* srb) = 0;
  virtual uint8_t reset(int adapter, int target) = 0;
  virtual bool setTimeout(int adapter, int target, uint32_t halfSeconds) = 0;
  virtual char driveLetter(int adapter, int target) = 0;
  virtual int lock(int adapter, int target, bool exclusive) = 0;
  virtual int validate(IDriveValidator* validator) = 0;
  // The system's CD-ROM devices as GetWmiCDRomObject describes them, in list order.
  virtual std::vector<CdRomValues> cdRoms() = 0;
  // Waits for requests still running (before the module is freed).
  virtual void drain() = 0;
};

}  // namespace vor_spti

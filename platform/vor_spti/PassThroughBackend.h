#pragma once
// The back end for real drives: every CD-ROM drive letter of the system becomes one target
// of one host adapter, and commands go to it through IOCTL_SCSI_PASS_THROUGH_DIRECT. Requests
// run to their end inside SendASPI32Command.
#include <memory>
#include <mutex>
#include <vector>

#include "platform/vor_spti/IScsiBackend.h"

namespace vor_spti {

class PassThroughBackend : public IScsiBackend {
 public:
  PassThroughBackend();
  ~PassThroughBackend() override;

  int adapterCount() override;
  bool adapterInfo(int adapter, AdapterInfo* out) override;
  uint8_t deviceType(int adapter, int target, int lun, uint8_t* type) override;
  uint8_t execute(SrbExecScsiCmd* srb) override;
  uint8_t abort(SrbExecScsiCmd* srb) override;
  uint8_t reset(int adapter, int target) override;
  bool setTimeout(int adapter, int target, uint32_t halfSeconds) override;
  char driveLetter(int adapter, int target) override;
  int lock(int adapter, int target, bool exclusive) override;
  int validate(IDriveValidator* validator) override;
  std::vector<CdRomValues> cdRoms() override;
  void drain() override {}

 private:
  struct Drive {
    char letter = 0;
    void* handle = nullptr;  // closed by the back end's destructor
    uint32_t timeoutHalfSeconds = 0;
    std::unique_ptr<std::mutex> mutex = std::make_unique<std::mutex>();
  };
  Drive* drive(int adapter, int target);

  // The system's buffers for direct pass-through are limited to 64 kB per request.
  static constexpr uint32_t kMaxTransfer = 65536;
  std::vector<Drive> drives_;
  std::vector<CdRomValues> cdRoms_;  // every CD-ROM letter, also those that could not be opened
};

}  // namespace vor_spti

#pragma once
// The back end of virtual drives: the host adapters and targets of a scenario.
#include <memory>
#include <vector>

#include "platform/vor_spti/IScsiBackend.h"
#include "platform/vor_spti/ScenarioConfig.h"
#include "platform/vor_spti/TargetWorker.h"
#include "platform/vor_spti/VirtualDrive.h"

namespace vor_spti {

class VirtualBackend : public IScsiBackend {
 public:
  explicit VirtualBackend(const ScenarioConfig& config);
  ~VirtualBackend() override;

  int adapterCount() override;
  uint8_t supportStatus() override { return supportStatus_; }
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
  void drain() override;

  VirtualDrive* drive(int adapter, int target);
  // What keeps the scenario from being used as written (an image that cannot be opened), or "".
  const std::string& problem() const { return problem_; }
  ScenarioConfig snapshot();
  // Writes the state files of the drives that remember their discs, once their work is done.
  void persist();

 private:
  struct Target {
    std::unique_ptr<VirtualDrive> drive;
    std::unique_ptr<TargetWorker> worker;
  };
  struct Adapter {
    std::string identifier;
    uint32_t maxTransfer;
    int reportedTargets;  // -1: the target count
    std::vector<Target> targets;
  };
  Target* target(int adapter, int target);

  std::vector<Adapter> adapters_;
  std::string problem_;
  int cdRomCount_ = -1;
  std::vector<CdRomSettings> cdRomSettings_;
  uint8_t supportStatus_ = kAspiSupportReady;
};

}  // namespace vor_spti

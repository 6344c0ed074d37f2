#pragma once
// Faults that tests arm per target: by opcode, block range and occurrence.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/vor_spti/VorSptiTestApi.h"

namespace vor_spti {

struct FaultPlan {
  FaultSpec spec;
  uint32_t hit = 0;  // 0 for the first command that takes this fault, then 1, 2, ...
};

class FaultInjector {
 public:
  void arm(const FaultSpec& spec);
  void clear();
  // Consumes one occurrence of the first armed fault that matches a command with this opcode,
  // covering blocks [lba, lba + blocks) (no address: hasAddress false).
  std::optional<FaultPlan> take(uint8_t opcode, bool hasAddress, int64_t lba, uint32_t blocks);

 private:
  struct Armed {
    FaultSpec spec;
    uint32_t seen = 0;
    uint32_t taken = 0;
  };
  static bool covers(const FaultSpec& spec, bool hasAddress, int64_t lba, uint32_t blocks);

  std::mutex mutex_;
  std::vector<Armed> armed_;
};

}  // namespace vor_spti

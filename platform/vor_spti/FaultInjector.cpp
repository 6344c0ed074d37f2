#include "platform/vor_spti/FaultInjector.h"

namespace vor_spti {

void FaultInjector::arm(const FaultSpec& spec) {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.push_back({spec, 0, 0});
}

void FaultInjector::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  armed_.clear();
}

bool FaultInjector::covers(const FaultSpec& spec, bool hasAddress, int64_t lba, uint32_t blocks) {
  if (!hasAddress) return true;
  if (spec.kind == FaultKind::WriteErrorMidTrack) {
    // The failing block must lie inside this write, not at its first block.
    return spec.lbaFirst > lba && spec.lbaFirst < lba + int64_t(blocks);
  }
  return lba >= spec.lbaFirst && lba <= spec.lbaLast;
}

std::optional<FaultPlan> FaultInjector::take(uint8_t opcode, bool hasAddress, int64_t lba, uint32_t blocks) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& a : armed_) {
    if (a.taken >= a.spec.count) continue;
    if (a.spec.opcode != 0xFFFF && a.spec.opcode != opcode) continue;
    if (!covers(a.spec, hasAddress, lba, blocks)) continue;
    if (a.seen++ < a.spec.skip) continue;
    return FaultPlan{a.spec, a.taken++};
  }
  return std::nullopt;
}

}  // namespace vor_spti

#pragma once
// SendASPI32Command: checks a request block, answers the inquiries and hands execute
// requests to the back end.
#include <cstdint>

#include "platform/vor_spti/IScsiBackend.h"

namespace vor_spti {

class AspiDispatcher {
 public:
  static constexpr uint8_t kHostAdapterScsiId = 7;

  explicit AspiDispatcher(IScsiBackend& backend) : backend_(backend) {}
  uint32_t supportInfo();
  uint32_t send(void* srb);

 private:
  uint8_t hostAdapterInquiry(SrbHaInquiry* srb);
  uint8_t getDeviceType(SrbGetDeviceType* srb);
  uint8_t getSetTimeouts(SrbGetSetTimeouts* srb);

  IScsiBackend& backend_;
};

}  // namespace vor_spti

#pragma once
// One SCSI command as a back end sees it, and how it ended.
#include <cstdint>

#include "platform/vor_spti/Sense.h"

namespace vor_spti {

enum class DataDirection : uint8_t { None, In, Out };

struct ScsiRequest {
  uint8_t cdb[16] = {};
  uint8_t cdbLength = 0;
  DataDirection direction = DataDirection::None;
  uint8_t* buffer = nullptr;  // the caller's; data-in replies go straight into it
  uint32_t length = 0;
};

struct ScsiResult {
  ScsiStatus status = ScsiStatus::Good;
  Sense sense;
  uint32_t transferred = 0;
};

}  // namespace vor_spti

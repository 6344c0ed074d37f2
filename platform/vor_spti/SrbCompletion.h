#pragma once
// Ends an execute request block as ASPI for Win32 callers expect: sense and target status
// first, SRB_Status last (callers poll it), then the completion event or post routine.
#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/ScsiRequest.h"

namespace vor_spti {

class SrbCompletion {
 public:
  static void complete(SrbExecScsiCmd* srb, const ScsiResult& result);
  // Fills target status, sense and the reserved word; returns the ASPI status to set.
  static uint8_t record(SrbExecScsiCmd* srb, const ScsiResult& result);
  static void finish(SrbExecScsiCmd* srb, uint8_t aspiStatus);
  static void setStatus(SrbHeader* header, uint8_t status);
  // Builds the request of an execute block; false when its CDB length is unusable.
  static bool requestOf(const SrbExecScsiCmd& srb, ScsiRequest* out);
};

}  // namespace vor_spti

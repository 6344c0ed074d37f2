#pragma once
// Translation between an ASPI execute block and the Windows SCSI pass-through request
// (IOCTL_SCSI_PASS_THROUGH_DIRECT) that carries it to a real drive.
#include <cstdint>

#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/Win32.h"

#include <winioctl.h>
#include <ntddscsi.h>

namespace vor_spti {

struct PassThroughRequest {
  SCSI_PASS_THROUGH_DIRECT sptd;
  ULONG align;
  UCHAR sense[kSrbSenseBytes];
};

class PassThroughTranslator {
 public:
  static constexpr uint32_t kDefaultTimeoutSeconds = 60;

  // Fills the pass-through request from the block (timeout in half seconds, 0: the default).
  // False when the block's CDB length or direction flags are unusable.
  static bool toPassThrough(const SrbExecScsiCmd& srb, uint32_t timeoutHalfSeconds, PassThroughRequest* out);
  // Writes the outcome back into the block and returns the ASPI status to end it with.
  // ioctlOk and lastError are DeviceIoControl's result and GetLastError after it.
  static uint8_t fromPassThrough(const PassThroughRequest& in, bool ioctlOk, uint32_t lastError, SrbExecScsiCmd* srb);
};

}  // namespace vor_spti

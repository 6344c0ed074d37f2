#include "platform/vor_spti/PassThroughTranslator.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace vor_spti {
namespace {
constexpr uint8_t kCheckCondition = 0x02;
}

bool PassThroughTranslator::toPassThrough(const SrbExecScsiCmd& srb, uint32_t timeoutHalfSeconds, PassThroughRequest* out) {
  std::memset(out, 0, sizeof *out);
  if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > sizeof out->sptd.Cdb) return false;
  const uint8_t flags = srb.header.SRB_Flags;
  const bool in = flags & aspi_flags::DataIn, outward = flags & aspi_flags::DataOut;
  if (in && outward) return false;
  SCSI_PASS_THROUGH_DIRECT& p = out->sptd;
  p.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
  p.PathId = 0;
  p.TargetId = srb.SRB_Target;
  p.Lun = srb.SRB_Lun;
  p.CdbLength = srb.SRB_CDBLen;
  p.SenseInfoLength = static_cast<UCHAR>(std::min<size_t>(srb.SRB_SenseLen, sizeof out->sense));
  const bool hasData = srb.SRB_BufPointer && srb.SRB_BufLen;
  p.DataIn = !hasData ? SCSI_IOCTL_DATA_UNSPECIFIED : in ? SCSI_IOCTL_DATA_IN : outward ? SCSI_IOCTL_DATA_OUT : SCSI_IOCTL_DATA_UNSPECIFIED;
  p.DataTransferLength = hasData ? srb.SRB_BufLen : 0;
  p.DataBuffer = hasData ? srb.SRB_BufPointer : nullptr;
  // Round half seconds up, so that one half second still gives the drive a second.
  p.TimeOutValue = timeoutHalfSeconds ? (timeoutHalfSeconds + 1) / 2 : kDefaultTimeoutSeconds;
  p.SenseInfoOffset = offsetof(PassThroughRequest, sense);
  std::memcpy(p.Cdb, srb.CDBByte, srb.SRB_CDBLen);
  return true;
}

uint8_t PassThroughTranslator::fromPassThrough(const PassThroughRequest& in, bool ioctlOk, uint32_t lastError,
                                               SrbExecScsiCmd* srb) {
  srb->SRB_HaStat = 0;
  if (!ioctlOk) {
    // The request never reached the drive: the system's error code goes into the reserved word.
    srb->SRB_TargStat = 0;
    srb->header.SRB_Hdr_Rsvd = lastError ? lastError : ERROR_GEN_FAILURE;
    return aspi_status::Error;
  }
  srb->header.SRB_Hdr_Rsvd = 0;
  srb->SRB_TargStat = in.sptd.ScsiStatus;
  if (in.sptd.ScsiStatus == 0) return aspi_status::Complete;
  if (in.sptd.ScsiStatus == kCheckCondition) {
    const size_t n = std::min<size_t>({srb->SRB_SenseLen, sizeof srb->SenseArea, in.sptd.SenseInfoLength});
    std::memset(srb->SenseArea, 0, std::min<size_t>(srb->SRB_SenseLen, sizeof srb->SenseArea));
    std::memcpy(srb->SenseArea, in.sense, n);
  }
  return aspi_status::Error;
}

}  // namespace vor_spti

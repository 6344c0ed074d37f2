#include "platform/vor_spti/SrbCompletion.h"

#include <algorithm>
#include <cstring>

#include "platform/vor_spti/Win32.h"

namespace vor_spti {

void SrbCompletion::setStatus(SrbHeader* header, uint8_t status) {
  __atomic_store_n(&header->SRB_Status, status, __ATOMIC_RELEASE);
}

bool SrbCompletion::requestOf(const SrbExecScsiCmd& srb, ScsiRequest* out) {
  if (srb.SRB_CDBLen == 0 || srb.SRB_CDBLen > kSrbCdbBytes) return false;
  std::memcpy(out->cdb, srb.CDBByte, srb.SRB_CDBLen);
  out->cdbLength = srb.SRB_CDBLen;
  const uint8_t flags = srb.header.SRB_Flags;
  const bool in = flags & aspi_flags::DataIn, outward = flags & aspi_flags::DataOut;
  if (in && outward) return false;
  out->direction = in ? DataDirection::In : outward ? DataDirection::Out : DataDirection::None;
  out->buffer = srb.SRB_BufPointer;
  out->length = srb.SRB_BufPointer ? srb.SRB_BufLen : 0;
  return true;
}

uint8_t SrbCompletion::record(SrbExecScsiCmd* srb, const ScsiResult& result) {
  srb->SRB_HaStat = 0;
  srb->SRB_TargStat = static_cast<uint8_t>(result.status);
  if (result.status == ScsiStatus::CheckCondition) {
    const int n = std::min<int>(srb->SRB_SenseLen, kSrbSenseBytes);
    result.sense.toFixed(srb->SenseArea, n);
  }
  srb->header.SRB_Hdr_Rsvd = 0;
  return result.status == ScsiStatus::Good ? aspi_status::Complete : aspi_status::Error;
}

void SrbCompletion::complete(SrbExecScsiCmd* srb, const ScsiResult& result) { finish(srb, record(srb, result)); }

void SrbCompletion::finish(SrbExecScsiCmd* srb, uint8_t aspiStatus) {
  const uint8_t flags = srb->header.SRB_Flags;
  void* post = srb->SRB_PostProc;
  setStatus(&srb->header, aspiStatus);
  if (!post) return;
  if (flags & aspi_flags::EventNotify) {
    SetEvent(static_cast<HANDLE>(post));
  } else if (flags & aspi_flags::Posting) {
    reinterpret_cast<void(__cdecl*)(SrbExecScsiCmd*)>(post)(srb);
  }
}

}  // namespace vor_spti

#include "platform/vor_spti/AspiDispatcher.h"

#include <algorithm>
#include <cstring>

#include "platform/vor_spti/SrbCompletion.h"

namespace vor_spti {
namespace {
constexpr char kManagerId[] = "VOR_SPTI";
constexpr int kMaxAdapters = 0xFF;
}  // namespace

uint32_t AspiDispatcher::supportInfo() {
  const int count = std::min(backend_.adapterCount(), kMaxAdapters);
  return uint32_t(backend_.supportStatus()) << 8 | uint32_t(count);
}

uint32_t AspiDispatcher::send(void* block) {
  if (!block) return aspi_status::InvalidSrb;
  auto* header = static_cast<SrbHeader*>(block);
  uint8_t status;
  switch (AspiCommand(header->SRB_Cmd)) {
    case AspiCommand::HostAdapterInquiry:
      status = hostAdapterInquiry(static_cast<SrbHaInquiry*>(block));
      break;
    case AspiCommand::GetDeviceType:
      status = getDeviceType(static_cast<SrbGetDeviceType*>(block));
      break;
    case AspiCommand::ExecScsiCommand: {
      auto* srb = static_cast<SrbExecScsiCmd*>(block);
      status = backend_.execute(srb);
      // The back end sets SRB_Status of the requests it takes; the rest end here.
      if (status != aspi_status::Pending && status != aspi_status::Complete && status != aspi_status::Error) {
        srb->header.SRB_Hdr_Rsvd = 0;
        SrbCompletion::setStatus(header, status);
      }
      return status;
    }
    case AspiCommand::AbortSrb:
      status = backend_.abort(static_cast<SrbExecScsiCmd*>(static_cast<SrbAbort*>(block)->SRB_ToAbort));
      break;
    case AspiCommand::ResetDevice: {
      auto* srb = static_cast<SrbResetDevice*>(block);
      status = backend_.reset(header->SRB_HaId, srb->SRB_Target);
      break;
    }
    case AspiCommand::GetSetTimeouts:
      status = getSetTimeouts(static_cast<SrbGetSetTimeouts*>(block));
      break;
    default:
      status = aspi_status::InvalidCommand;
      break;
  }
  SrbCompletion::setStatus(header, status);
  return status;
}

uint8_t AspiDispatcher::hostAdapterInquiry(SrbHaInquiry* srb) {
  srb->HA_Count = static_cast<uint8_t>(std::min(backend_.adapterCount(), kMaxAdapters));
  AdapterInfo info;
  if (!backend_.adapterInfo(srb->header.SRB_HaId, &info)) return aspi_status::InvalidHostAdapter;
  srb->HA_SCSI_ID = kHostAdapterScsiId;
  std::memset(srb->HA_ManagerId, ' ', sizeof srb->HA_ManagerId);
  std::memcpy(srb->HA_ManagerId, kManagerId, sizeof kManagerId - 1);
  std::memset(srb->HA_Identifier, ' ', sizeof srb->HA_Identifier);
  std::memcpy(srb->HA_Identifier, info.identifier.data(), std::min(info.identifier.size(), sizeof srb->HA_Identifier));
  std::memset(srb->HA_Unique, 0, sizeof srb->HA_Unique);
  srb->HA_Unique[3] = info.targets;
  std::memcpy(srb->HA_Unique + 4, &info.maxTransfer, 4);  // little-endian, as the platform
  srb->header.SRB_Hdr_Rsvd = 0;
  return aspi_status::Complete;
}

uint8_t AspiDispatcher::getDeviceType(SrbGetDeviceType* srb) {
  uint8_t type = 0;
  const uint8_t status = backend_.deviceType(srb->header.SRB_HaId, srb->SRB_Target, srb->SRB_Lun, &type);
  if (status == aspi_status::Complete) srb->SRB_DeviceType = type;
  return status;
}

uint8_t AspiDispatcher::getSetTimeouts(SrbGetSetTimeouts* srb) {
  if (!(srb->header.SRB_Flags & aspi_flags::DataOut)) return aspi_status::Complete;  // nothing to set
  return backend_.setTimeout(srb->header.SRB_HaId, srb->SRB_Target, srb->SRB_Timeout) ? aspi_status::Complete
                                                                                         : aspi_status::NoDevice;
}

}  // namespace vor_spti

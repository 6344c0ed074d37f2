#include "platform/vor_spti/PassThroughBackend.h"

#include <string>

#include "platform/vor_spti/PassThroughTranslator.h"
#include "platform/vor_spti/SrbCompletion.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti {

PassThroughBackend::PassThroughBackend() {
  const DWORD letters = GetLogicalDrives();
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (!(letters & (1u << (c - 'A')))) continue;
    const std::string root = std::string(1, c) + ":\\";
    if (GetDriveTypeA(root.c_str()) != DRIVE_CDROM) continue;
    const std::string device = std::string("\\\\.\\") + c + ":";
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    CdRomValues v;
    v.pnpDeviceId = std::string("STORAGE\\CDROM\\VOR_SPTI_") + c;
    v.deviceId = v.pnpDeviceId;
    v.caption = std::string("CD-ROM Drive ") + c + ":";
    v.name = v.caption;
    v.driveLetter = std::string(1, c) + ":";
    v.scsiTargetId = static_cast<int32_t>(drives_.size());
    if (h == INVALID_HANDLE_VALUE) {
      v.working = false;
      v.errorCode = static_cast<int32_t>(GetLastError());
      v.status = "Error";
      cdRoms_.push_back(std::move(v));
      continue;
    }
    cdRoms_.push_back(std::move(v));
    Drive d;
    d.letter = c;
    d.handle = h;
    drives_.push_back(std::move(d));
  }
}

PassThroughBackend::~PassThroughBackend() {
  for (auto& d : drives_) CloseHandle(static_cast<HANDLE>(d.handle));
}

PassThroughBackend::Drive* PassThroughBackend::drive(int adapter, int target) {
  if (adapter != 0 || target < 0 || target >= static_cast<int>(drives_.size())) return nullptr;
  return &drives_[target];
}

int PassThroughBackend::adapterCount() { return drives_.empty() ? 0 : 1; }

bool PassThroughBackend::adapterInfo(int adapter, AdapterInfo* out) {
  if (adapter != 0 || drives_.empty()) return false;
  out->identifier = "VOR_SPTI PT";
  out->targets = static_cast<uint8_t>(drives_.size());
  out->maxTransfer = kMaxTransfer;
  return true;
}

uint8_t PassThroughBackend::deviceType(int adapter, int target, int lun, uint8_t* type) {
  if (adapter >= adapterCount()) return aspi_status::InvalidHostAdapter;
  if (!drive(adapter, target) || lun != 0) return aspi_status::NoDevice;
  *type = kDeviceTypeCdrom;
  return aspi_status::Complete;
}

uint8_t PassThroughBackend::execute(SrbExecScsiCmd* srb) {
  if (srb->header.SRB_HaId >= adapterCount()) return aspi_status::InvalidHostAdapter;
  Drive* d = drive(srb->header.SRB_HaId, srb->SRB_Target);
  if (!d || srb->SRB_Lun != 0) return aspi_status::NoDevice;
  if (srb->SRB_BufLen > kMaxTransfer) return aspi_status::BufferTooBig;
  PassThroughRequest request;
  if (!PassThroughTranslator::toPassThrough(*srb, d->timeoutHalfSeconds, &request)) return aspi_status::InvalidSrb;
  // The request's own fields address the drive by its device handle, not by target id.
  request.sptd.TargetId = 0;
  request.sptd.Lun = 0;
  BOOL ok;
  DWORD returned = 0;
  DWORD error = 0;
  {
    std::lock_guard<std::mutex> lock(*d->mutex);
    ok = DeviceIoControl(static_cast<HANDLE>(d->handle), IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request,
                         &request, sizeof request, &returned, nullptr);
    if (!ok) error = GetLastError();
  }
  const uint8_t status = PassThroughTranslator::fromPassThrough(request, ok != FALSE, error, srb);
  SrbCompletion::setStatus(&srb->header, status);
  return status;
}

uint8_t PassThroughBackend::abort(SrbExecScsiCmd*) { return aspi_status::Complete; }

uint8_t PassThroughBackend::reset(int adapter, int target) {
  return drive(adapter, target) ? aspi_status::Complete : aspi_status::NoDevice;
}

bool PassThroughBackend::setTimeout(int adapter, int target, uint32_t halfSeconds) {
  bool any = false;
  for (int i = 0; i < static_cast<int>(drives_.size()); ++i) {
    if (adapter != 0 || (target != 0xFF && i != target)) continue;
    drives_[i].timeoutHalfSeconds = halfSeconds;
    any = true;
  }
  return any;
}

char PassThroughBackend::driveLetter(int adapter, int target) {
  Drive* d = drive(adapter, target);
  return d ? d->letter : 0;
}

int PassThroughBackend::lock(int adapter, int target, bool) { return drive(adapter, target) ? 1 : 0; }

std::vector<CdRomValues> PassThroughBackend::cdRoms() { return cdRoms_; }

int PassThroughBackend::validate(IDriveValidator* validator) {
  if (!validator) return 0;
  char reason[256];
  for (const auto& d : drives_) {
    // The device instance path is not looked up; the id names the drive by its letter.
    const std::string id = std::string("STORAGE\\CDROM\\VOR_SPTI_") + d.letter;
    reason[0] = 0;
    validator->validateDrive(id.c_str(), reason, sizeof reason);
  }
  return static_cast<int>(drives_.size());
}

}  // namespace vor_spti

#include "platform/vor_spti/VirtualBackend.h"

#include "platform/vor_spti/SrbCompletion.h"
#include "platform/vor_spti/TestClock.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti {

VirtualBackend::VirtualBackend(const ScenarioConfig& config)
    : cdRomCount_(config.cdRomCount), cdRomSettings_(config.cdRoms), supportStatus_(config.supportStatus) {
  for (const auto& a : config.adapters) {
    Adapter adapter{a.identifier, a.maxTransfer, a.reportedTargets, {}};
    for (const auto& t : a.targets) {
      Target target;
      if (t) {
        target.drive = std::make_unique<VirtualDrive>(*t);
        if (t->medium.profile && !target.drive->hasMedium() && problem_.empty())
          problem_ = "image cannot be opened: " + t->medium.imagePath;
        target.worker = std::make_unique<TargetWorker>(*target.drive);
      }
      adapter.targets.push_back(std::move(target));
    }
    adapters_.push_back(std::move(adapter));
  }
}

VirtualBackend::~VirtualBackend() { drain(); }

VirtualBackend::Target* VirtualBackend::target(int adapter, int t) {
  if (adapter < 0 || adapter >= static_cast<int>(adapters_.size())) return nullptr;
  auto& targets = adapters_[adapter].targets;
  if (t < 0 || t >= static_cast<int>(targets.size()) || !targets[t].drive) return nullptr;
  return &targets[t];
}

VirtualDrive* VirtualBackend::drive(int adapter, int t) {
  Target* x = target(adapter, t);
  return x ? x->drive.get() : nullptr;
}

int VirtualBackend::adapterCount() { return static_cast<int>(adapters_.size()); }

bool VirtualBackend::adapterInfo(int adapter, AdapterInfo* out) {
  if (adapter < 0 || adapter >= adapterCount()) return false;
  out->identifier = adapters_[adapter].identifier;
  const Adapter& a = adapters_[adapter];
  out->targets = static_cast<uint8_t>(a.reportedTargets >= 0 ? a.reportedTargets : int(a.targets.size()));
  out->maxTransfer = adapters_[adapter].maxTransfer;
  return true;
}

uint8_t VirtualBackend::deviceType(int adapter, int t, int lun, uint8_t* type) {
  if (adapter < 0 || adapter >= adapterCount()) return aspi_status::InvalidHostAdapter;
  Target* x = target(adapter, t);
  if (!x || lun != 0) return aspi_status::NoDevice;
  *type = x->drive->deviceType();
  return aspi_status::Complete;
}

uint8_t VirtualBackend::execute(SrbExecScsiCmd* srb) {
  const int adapter = srb->header.SRB_HaId;
  if (adapter >= adapterCount()) return aspi_status::InvalidHostAdapter;
  Target* x = target(adapter, srb->SRB_Target);
  if (!x || srb->SRB_Lun != 0) return aspi_status::NoDevice;
  ScsiRequest request;
  if (!SrbCompletion::requestOf(*srb, &request)) return aspi_status::InvalidSrb;
  if (request.length > adapters_[adapter].maxTransfer) return aspi_status::BufferTooBig;
  std::optional<FaultPlan> plan = x->drive->planFor(request);
  const bool delayed = plan && plan->spec.kind == FaultKind::Delay && plan->spec.delayMs;
  const bool notify = srb->header.SRB_Flags & aspi_flags::EventNotify;
  if (notify && plan && plan->spec.kind == FaultKind::SignalInCall && x->worker->waitUntilIdle()) {
    // Ends here like any notify request, and then signals the event, which a caller that
    // does not wait for a final status finds still set at its next wait.
    const uint8_t status = SrbCompletion::record(srb, x->drive->execute(request, std::nullopt));
    SrbCompletion::setStatus(&srb->header, status);
    if (srb->SRB_PostProc) SetEvent(static_cast<HANDLE>(srb->SRB_PostProc));
    return status;
  }
  // A request with event notification ends within the call, after the target's queued work:
  // the caller sees the final SRB_Status on return and does not wait, so the event is left
  // alone. (Signalling it after the caller has looked at SRB_Status would leave it set, and
  // the caller's next wait would end before its request did.) Only behind a job held for the
  // test clock does it queue, since that job ends only when the caller moves the clock.
  if (notify && !delayed && x->worker->waitUntilIdle()) {
    const uint8_t status = SrbCompletion::record(srb, x->drive->execute(request, plan));
    SrbCompletion::setStatus(&srb->header, status);
    return status;
  }
  TargetWorker::Job job;
  job.srb = srb;
  job.request = request;
  job.plan = plan;
  if (delayed) job.dueMs = TestClock::instance().nowMs() + plan->spec.delayMs;
  SrbCompletion::setStatus(&srb->header, aspi_status::Pending);
  if (!x->worker->post(std::move(job))) return aspi_status::Busy;
  return aspi_status::Pending;
}

uint8_t VirtualBackend::abort(SrbExecScsiCmd* srb) {
  if (!srb) return aspi_status::InvalidSrb;
  Target* x = target(srb->header.SRB_HaId, srb->SRB_Target);
  if (x && x->worker->cancel(srb)) {
    srb->header.SRB_Hdr_Rsvd = 0;
    SrbCompletion::finish(srb, aspi_status::Aborted);
  }
  return aspi_status::Complete;
}

uint8_t VirtualBackend::reset(int adapter, int t) {
  if (adapter >= adapterCount()) return aspi_status::InvalidHostAdapter;
  Target* x = target(adapter, t);
  if (!x) return aspi_status::NoDevice;
  if (x->worker) x->worker->cancelAll();
  return aspi_status::Complete;
}

bool VirtualBackend::setTimeout(int adapter, int t, uint32_t halfSeconds) {
  if (adapter < 0 || adapter >= adapterCount()) return false;
  bool any = false;
  auto& targets = adapters_[adapter].targets;
  for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
    if ((t != 0xFF && i != t) || !targets[i].drive) continue;
    targets[i].drive->setTimeoutHalfSeconds(halfSeconds);
    any = true;
  }
  return any;
}

char VirtualBackend::driveLetter(int adapter, int t) {
  VirtualDrive* d = drive(adapter, t);
  return d ? d->driveLetter() : 0;
}

int VirtualBackend::lock(int adapter, int t, bool exclusive) {
  VirtualDrive* d = drive(adapter, t);
  return d ? d->lock(exclusive) : 0;
}

int VirtualBackend::validate(IDriveValidator* validator) {
  if (!validator) return 0;
  int asked = 0;
  char reason[256];
  for (int a = 0; a < adapterCount(); ++a) {
    for (int t = 0; t < static_cast<int>(adapters_[a].targets.size()); ++t) {
      VirtualDrive* d = drive(a, t);
      if (!d) continue;
      reason[0] = 0;
      const std::string id = d->pnpId(a, t);
      d->setValidated(validator->validateDrive(id.c_str(), reason, sizeof reason));
      ++asked;
    }
  }
  return asked;
}

namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

}  // namespace

std::vector<CdRomValues> VirtualBackend::cdRoms() {
  std::vector<CdRomValues> list;
  for (int a = 0; a < adapterCount(); ++a) {
    for (int t = 0; t < static_cast<int>(adapters_[a].targets.size()); ++t) {
      VirtualDrive* d = drive(a, t);
      if (!d) continue;
      const DriveConfig& c = d->config();
      CdRomValues v;
      v.pnpDeviceId = d->pnpId(a, t);
      v.deviceId = v.pnpDeviceId;
      v.caption = trimmed(c.vendor) + " " + trimmed(c.product);
      v.name = v.caption;
      if (c.driveLetter) v.driveLetter = std::string(1, c.driveLetter) + ":";
      v.scsiPort = a;
      v.scsiTargetId = t;
      v.mfrAssignedRevisionLevel = c.revision;
      v.revisionLevel = c.revision;
      v.mediaLoaded = d->hasMedium();
      list.push_back(std::move(v));
    }
  }
  if (cdRomCount_ >= 0) list.resize(static_cast<size_t>(cdRomCount_));
  for (size_t i = 0; i < list.size() && i < cdRomSettings_.size(); ++i)
    for (const auto& [key, value] : cdRomSettings_[i]) list[i].set(key, value);
  return list;
}

void VirtualBackend::drain() {
  for (auto& a : adapters_)
    for (auto& t : a.targets)
      if (t.worker) t.worker->drain();
}

void VirtualBackend::persist() {
  drain();
  for (auto& a : adapters_)
    for (auto& t : a.targets)
      if (t.drive) t.drive->persist();
}

ScenarioConfig VirtualBackend::snapshot() {
  drain();
  ScenarioConfig c;
  c.supportStatus = supportStatus_;
  for (auto& a : adapters_) {
    AdapterConfig ac;
    ac.identifier = a.identifier;
    ac.maxTransfer = a.maxTransfer;
    ac.reportedTargets = a.reportedTargets;
    for (auto& t : a.targets) {
      if (t.drive) ac.targets.emplace_back(t.drive->snapshot());
      else ac.targets.emplace_back();
    }
    c.adapters.push_back(std::move(ac));
  }
  c.cdRomCount = cdRomCount_;
  c.cdRoms = cdRomSettings_;
  return c;
}

}  // namespace vor_spti

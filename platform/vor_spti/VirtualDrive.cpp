#include "platform/vor_spti/VirtualDrive.h"

#include <algorithm>
#include <cstring>

#include "platform/vor_spti/CdSectorEncoder.h"
#include "platform/vor_spti/ReplyBuilder.h"
#include "platform/vor_spti/ScenarioFile.h"
#include "platform/vor_spti/VendorCommandSet.h"

namespace vor_spti {
namespace {

namespace op {
constexpr uint8_t TestUnitReady = 0x00, RezeroUnit = 0x01, RequestSense = 0x03, FormatUnit = 0x04, Read6 = 0x08,
                  Write6 = 0x0A, Inquiry = 0x12,
                  ModeSelect6 = 0x15, ModeSense6 = 0x1A,
                  StartStopUnit = 0x1B, PreventAllow = 0x1E, ReadFormatCapacities = 0x23,
                  ReadCapacity = 0x25, Read10 = 0x28, Write10 = 0x2A, WriteVerify10 = 0x2E, Verify10 = 0x2F,
                  SynchronizeCache = 0x35, ReadToc = 0x43, PlayAudio10 = 0x45, GetConfiguration = 0x46,
                  PauseResume = 0x4B, ReadDiscInformation = 0x51, ReadTrackInformation = 0x52,
                  ReserveTrack = 0x53, SendOpcInformation = 0x54, ModeSelect10 = 0x55, ModeSense10 = 0x5A,
                  CloseTrackSession = 0x5B, ReadBufferCapacity = 0x5C, SendCueSheet = 0x5D, Blank = 0xA1,
                  GetPerformance = 0xAC, ReadDiscStructure = 0xAD, Write12 = 0xAA, SetStreaming = 0xB6,
                  SetCdSpeed = 0xBB, MechanismStatus = 0xBD, ReadCd = 0xBE, SendDiscStructure = 0xBF;
}  // namespace op

// The commands a recording sends by the thousand and the queries around them leave the
// tracks and sessions as they were (a write only moves the open track's end), so they do not
// rewrite the state file; every other command may close or reset something.
bool mayChangeRecordedState(uint8_t opcode) {
  switch (opcode) {
    case op::TestUnitReady:
    case op::RequestSense:
    case op::Read6:
    case op::Write6:
    case op::Inquiry:
    case op::ModeSense6:
    case op::ReadFormatCapacities:
    case op::ReadCapacity:
    case op::Read10:
    case op::Write10:
    case op::WriteVerify10:
    case op::Verify10:
    case 0x42:  // READ SUB-CHANNEL
    case op::ReadToc:
    case op::GetConfiguration:
    case 0x4A:  // GET EVENT STATUS NOTIFICATION
    case op::ReadDiscInformation:
    case op::ReadTrackInformation:
    case op::ModeSense10:
    case op::ReadBufferCapacity:
    case 0xA8:  // READ(12)
    case op::Write12:
    case op::GetPerformance:
    case op::ReadDiscStructure:
    case op::MechanismStatus:
    case op::ReadCd:
      return false;
    default:
      return true;
  }
}

bool sameRecordedState(const MediumConfig& a, const MediumConfig& b) {
  return a.status == b.status && a.lastSessionOpen == b.lastSessionOpen && a.formatted == b.formatted &&
         a.capacity == b.capacity && a.layers == b.layers && a.tracks == b.tracks;
}

constexpr size_t kInquiryBytes = 44;
constexpr size_t kFixedSenseBytes = 18;
constexpr uint32_t kMaxPerformanceDescriptors = 100;
constexpr uint32_t kBufferBytes = 2 * 1024 * 1024;
constexpr uint32_t kStreamingDescriptorBytes = 28;
constexpr uint32_t kFormatListBytes = 12;
constexpr int kReadCdEdcEccBytes = 288;
constexpr int kQSubChannelBytes = 16;
constexpr int kRawSubChannelBytes = 96;

struct Address {
  bool present = false;
  int64_t lba = 0;
  uint32_t blocks = 0;
};

Address addressOf(ByteCursor cdb) {
  Address a;
  switch (cdb.u8At(0)) {
    case op::Read6:
      // SCSI-2: a 21-bit address; a count of 0 asks for 256 blocks.
      a = {true, cdb.u24BEAt(1) & 0x1FFFFF, cdb.u8At(4) ? cdb.u8At(4) : 256u};
      break;
    case op::Read10:
    case op::Write10:
    case op::WriteVerify10:
    case op::Verify10:
      a = {true, static_cast<int32_t>(cdb.u32BEAt(2)), cdb.u16BEAt(7)};
      break;
    case op::Write12:
      a = {true, static_cast<int32_t>(cdb.u32BEAt(2)), cdb.u32BEAt(6)};
      break;
    case op::ReadCd:
      a = {true, static_cast<int32_t>(cdb.u32BEAt(2)), cdb.u24BEAt(6)};
      break;
    default:
      break;
  }
  if (!cdb.ok()) a.present = false;
  return a;
}

// SCSI command groups: 0 six bytes, 1 and 2 ten, 5 twelve.
size_t groupLength(uint8_t opcode) {
  switch (opcode >> 5) {
    case 0: return 6;
    case 1:
    case 2: return 10;
    case 5: return 12;
    default: return 16;  // groups 3 and 4, and the vendor-specific groups 6 and 7
  }
}

ScsiResult checkCondition(const Sense& s) {
  ScsiResult r;
  r.status = ScsiStatus::CheckCondition;
  r.sense = s;
  return r;
}

bool usesWriteParameters(uint16_t p) {
  return p == profile::CdR || p == profile::CdRw || p == profile::DvdR || p == profile::DvdMinusRDl ||
         p == profile::DvdRwSequential;
}

std::vector<uint16_t> defaultProfiles(const MediumProfile* medium) {
  std::vector<uint16_t> p = {profile::CdRom, profile::CdR, profile::CdRw, profile::DvdRom, profile::DvdR,
                             profile::DvdRam, profile::DvdRwOverwrite, profile::DvdRwSequential,
                             profile::DvdPlusRw, profile::DvdPlusR, profile::DvdPlusRDl};
  if (medium && medium->number == profile::DvdMinusRDl) p.push_back(profile::DvdMinusRDl);
  if (medium && medium->family == MediumFamily::Bd) p.insert(p.end(), {profile::BdRom, profile::BdR, profile::BdRe});
  return p;
}

}  // namespace

VirtualDrive::VirtualDrive(const DriveConfig& config)
    : config_(config),
      medium_(std::make_unique<Medium>(config.medium)),
      pages_(config, config.medium.profile ? config.medium.profile->family : MediumFamily::Dvd),
      features_(config.profiles.empty() ? defaultProfiles(config.medium.profile) : config.profiles, config.features) {
  config_.profiles = features_.profiles();
  for (const FaultSpec& f : config_.faults) faults_.arm(f);
  if (!config_.commandLogPath.empty()) logFile_.open(config_.commandLogPath);
  if (config_.persist) persisted_ = medium_->snapshot();
}

std::string VirtualDrive::pnpId(int adapter, int target) const {
  std::string id = "IDE\\CDROM" + config_.vendor + "_" + config_.product + "_" + config_.revision;
  for (char& c : id)
    if (c == ' ') c = '_';
  return id + "\\5&VOR&0&" + std::to_string(adapter) + "." + std::to_string(target) + ".0";
}

uint16_t VirtualDrive::currentProfile() const {
  return !trayOpen_ && medium_->present() ? medium_->profile()->number : 0;
}

std::optional<FaultPlan> VirtualDrive::planFor(const ScsiRequest& request) {
  ByteCursor cdb(request.cdb, request.cdbLength);
  const Address a = addressOf(cdb);
  return faults_.take(cdb.u8At(0), a.present, a.lba, a.blocks);
}

void VirtualDrive::setCannedReply(uint8_t opcode, const uint8_t* data, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  canned_[opcode] = Canned{false, std::vector<uint8_t>(data, data + length)};
}

void VirtualDrive::setCannedSense(uint8_t opcode, const uint8_t* sense, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  canned_[opcode] = Canned{true, std::vector<uint8_t>(sense, sense + length)};
}

void VirtualDrive::clearCanned(uint8_t opcode) {
  std::lock_guard<std::mutex> lock(mutex_);
  canned_.erase(opcode);
}

void VirtualDrive::clearAllCanned() {
  std::lock_guard<std::mutex> lock(mutex_);
  canned_.clear();
}

ScsiResult VirtualDrive::execute(const ScsiRequest& request, const std::optional<FaultPlan>& plan) {
  std::lock_guard<std::mutex> lock(mutex_);
  ByteCursor cdb(request.cdb, request.cdbLength);
  ScsiResult result = dispatch(request, cdb, plan);
  if (result.status == ScsiStatus::CheckCondition) lastSense_ = result.sense;
  LogEntry e{};
  e.opcode = request.cdb[0];
  e.cdbLength = request.cdbLength;
  std::memcpy(e.cdb, request.cdb, sizeof e.cdb);
  e.status = static_cast<uint8_t>(result.status);
  e.senseKey = result.sense.key;
  e.asc = result.sense.asc;
  e.ascq = result.sense.ascq;
  e.transferred = result.transferred;
  const bool out = request.direction == DataDirection::Out;
  log_.add(e, out ? request.buffer : nullptr, out ? request.length : 0);
  logFile_.add(e, out ? request.buffer : nullptr, out ? request.length : 0);
  if (config_.persist && mayChangeRecordedState(e.opcode)) persistLocked();
  return result;
}

void VirtualDrive::persist() {
  std::lock_guard<std::mutex> lock(mutex_);
  persistLocked();
}

void VirtualDrive::persistLocked() {
  if (!config_.persist || !medium_->present()) return;
  MediumConfig now = medium_->snapshot();
  if (sameRecordedState(now, persisted_)) return;
  if (ScenarioFile::writeState(ScenarioFile::statePath(now), now)) persisted_ = std::move(now);
}

bool VirtualDrive::needsMedium(uint8_t opcode) const {
  switch (opcode) {
    case op::Inquiry:
    case op::RequestSense:
    case op::GetConfiguration:
    case op::ModeSense10:
    case op::ModeSelect10:
    case op::ModeSense6:
    case op::ModeSelect6:
    case op::StartStopUnit:
    case op::PreventAllow:
    case op::MechanismStatus:
    case op::SetCdSpeed:
    case op::SetStreaming:
    case op::ReadBufferCapacity:
    case op::GetPerformance:
      return false;
    default:
      return true;
  }
}

bool VirtualDrive::answersWhileBusy(uint8_t opcode) const {
  return opcode == op::Inquiry || opcode == op::GetConfiguration || opcode == op::ModeSense10 ||
         opcode == op::ModeSense6 || opcode == op::MechanismStatus || opcode == op::ReadBufferCapacity;
}

Sense VirtualDrive::busySense() {
  Sense s = Sense::of(SenseKey::NotReady, 0x04, busy_.ascq);
  s.hasProgress = true;
  const int done = busy_.total - busy_.remaining + 1;
  s.progress = static_cast<uint16_t>(std::min<int64_t>(0xFFFF, int64_t(done) * 0x10000 / (busy_.total + 1)));
  --busy_.remaining;
  return s;
}

void VirtualDrive::startImmediate(bool immediate, uint8_t ascq) {
  if (!immediate || config_.immediatePolls <= 0) return;
  busy_.remaining = busy_.total = config_.immediatePolls;
  busy_.ascq = ascq;
}

WriteFormat VirtualDrive::writeFormat() const {
  WriteFormat f;
  if (!medium_->profile()->isCd()) return f;
  // Page 05: track mode bit 2 clear is audio; data block type 0 raw 2352, 8 mode 1,
  // 9 mode 2 (2336), 10 mode 2 form 1 (its 2048 bytes are kept like mode 1 user data).
  f.audio = (pages_.trackMode() & 0x04) == 0;
  switch (pages_.dataBlockType()) {
    case 0: f.blockBytes = 2352; break;
    case 9: f.blockBytes = 2336; f.mode = 2; break;
    default: f.blockBytes = 2048; break;
  }
  if (f.audio) f.blockBytes = 2352;
  return f;
}

// MMC-6 7.5 Write Parameters mode page, byte 2 bit 4 Test Write: the drive goes through the
// recording and records nothing. Only the media that page 05 governs have it; a DVD+R or BD-R
// drive records whatever the bit says, and so do the vendor sets, whose own pages carry theirs.
bool VirtualDrive::testWriteAsked() const {
  return VendorCommandSet::multimediaBase(config_.commandSet) && medium_->present() &&
         usesWriteParameters(medium_->profile()->number) && pages_.testWrite();
}

namespace {

bool recordingCommand(uint8_t opcode) {
  switch (opcode) {
    case op::Write10:
    case op::Write12:
    case op::WriteVerify10:
    case op::ReserveTrack:
    case op::SendCueSheet:
    case op::CloseTrackSession:
    case op::SynchronizeCache:
      return true;
    default:
      return false;
  }
}

}  // namespace

void VirtualDrive::beforeRecording(uint8_t opcode) {
  if (recordingCommand(opcode) && testWriteAsked()) medium_->beginTestWrite();
}

void VirtualDrive::afterRecording(uint8_t opcode, ByteCursor cdb, bool sessionEnded) {
  if (!medium_->testWriting()) return;
  bool ended = false;
  switch (opcode) {
    case op::ModeSelect10:
    case op::ModeSelect6: ended = !testWriteAsked(); break;
    case op::CloseTrackSession: ended = (cdb.u8At(2) & 0x07) != 1; break;  // a session closed
    case op::SynchronizeCache: ended = sessionEnded || medium_->reservedTracksFilled(); break;
    default: break;
  }
  if (ended) medium_->endTestWrite();
}

ScsiResult VirtualDrive::dispatch(const ScsiRequest& r, ByteCursor cdb, const std::optional<FaultPlan>& plan) {
  const uint8_t opcode = cdb.u8At(0);
  if (plan) {
    const FaultSpec& f = plan->spec;
    switch (f.kind) {
      case FaultKind::Sense:
        return checkCondition(Sense::of(SenseKey(f.key), f.asc, f.ascq));
      case FaultKind::Refuse:
        return checkCondition(sense::invalidFieldInCdb());
      case FaultKind::NotReadyProgress: {
        Sense s = Sense::of(SenseKey(f.key ? f.key : 2), f.asc ? f.asc : 0x04, f.ascq ? f.ascq : 0x07);
        s.hasProgress = true;
        s.progress = static_cast<uint16_t>(std::min<uint64_t>(0xFFFF, f.progressStart + uint64_t(plan->hit) * f.progressStep));
        return checkCondition(s);
      }
      default:
        break;
    }
  }
  if (auto it = canned_.find(opcode); it != canned_.end()) {
    const Canned& c = it->second;
    if (c.sense) {
      Sense s;
      s.rawLength = static_cast<uint8_t>(std::min<size_t>(c.bytes.size(), sizeof s.raw));
      std::memcpy(s.raw, c.bytes.data(), s.rawLength);
      // The log shows the fixed-format positions of the bytes.
      s.key = s.rawLength > 2 ? s.raw[2] & 0x0F : 0;
      s.asc = s.rawLength > 12 ? s.raw[12] : 0;
      s.ascq = s.rawLength > 13 ? s.raw[13] : 0;
      return checkCondition(s);
    }
    ScsiResult out;
    if (r.direction == DataDirection::In && r.buffer) {
      out.transferred = static_cast<uint32_t>(std::min<size_t>(c.bytes.size(), r.length));
      std::memcpy(r.buffer, c.bytes.data(), out.transferred);
    }
    return out;
  }
  // A CDB shorter than its group's length (a vendor opcode of the drive's set: the set's
  // length) is refused before anything happens; longer ones (the 12-byte forms some drive
  // classes send) are decoded by opcode.
  const size_t vendorLength = VendorCommandSet::cdbLength(config_.commandSet, opcode);
  if (cdb.size() < (vendorLength ? vendorLength : groupLength(opcode))) return checkCondition(sense::invalidFieldInCdb());
  if (busy_.remaining > 0 && opcode != op::RequestSense && !answersWhileBusy(opcode)) return checkCondition(busySense());
  if (!vendorLength && needsMedium(opcode)) {
    if (trayOpen_) return checkCondition(Sense::of(SenseKey::NotReady, 0x3A, 0x02));
    if (!medium_->present()) return checkCondition(sense::mediumNotPresent());
  }
  ScsiResult out;
  Failure f;
  bool sessionEnded = false;  // a SYNCHRONIZE CACHE ended a session-at-once run
  beforeRecording(opcode);
  switch (opcode) {
    case op::TestUnitReady:
    case op::RezeroUnit:
    case op::PreventAllow:
    case op::SendOpcInformation:
    case op::SetCdSpeed:
    case op::PlayAudio10:
    case op::PauseResume:
      if (opcode == op::PreventAllow) preventRemoval_ = (cdb.u8At(4) & 0x01) != 0;
      break;
    case op::RequestSense: f = requestSense(r, cdb, out); break;
    case op::Inquiry: f = inquiry(r, cdb, out); break;
    case op::GetConfiguration: f = getConfiguration(r, cdb, out); break;
    case op::ModeSense10: f = modeSense(r, cdb, out); break;
    case op::ModeSelect10: f = modeSelect(r, cdb, out); break;
    case op::ModeSense6: f = modeSense6(r, cdb, out); break;
    case op::ModeSelect6: f = modeSelect6(r, cdb, out); break;
    case op::StartStopUnit: f = startStop(cdb); break;
    case op::ReadCapacity:
      if (VendorCommandSet::isVendor(config_.commandSet) &&
          ((cdb.u8At(9) & 0xC0) || (cdb.u8At(8) & 0x02))) {
        // The older drives' capacity forms (vendor bits of the control byte, or byte 8 bit 1):
        // the blocks of the whole disc.
        ReplyBuilder b(8);
        b.u32(0, medium_->capacity());
        b.u32(4, Medium::kUserBlockBytes);
        f = reply(r, b.take(), 8, out);
      } else {
        f = reply(r, DiscReplies::capacity(*medium_), 8, out);
      }
      break;
    case op::ReadFormatCapacities:
      f = reply(r, DiscReplies::formatCapacities(*medium_), cdb.u16BEAt(7), out);
      break;
    case op::Read6:
    case op::Read10: {
      // READ(6) is the older drives' command; a multimedia drive has none.
      if (opcode == op::Read6 && !VendorCommandSet::isVendor(config_.commandSet)) {
        f = sense::invalidOpcode();
        break;
      }
      const Address a = addressOf(cdb);
      f = a.present ? read(r, a.lba, a.blocks, out) : Failure(sense::invalidFieldInCdb());
      break;
    }
    case op::Write6: f = write6(r, cdb, out); break;
    case op::ReadCd: f = readCd(r, cdb, out); break;
    case op::Write10:
    case op::Write12:
    case op::WriteVerify10: f = write(r, cdb, out, plan); break;
    case op::Verify10: f = verify10(r, cdb); break;
    case op::SynchronizeCache:
      if (config_.commandSet != CommandSet::Ims && VendorCommandSet::layoutSet(config_.commandSet) && !layout_.empty() &&
          position_ >= layout_.back().end) {
        // After the host's lead-out the drive closes the disc it laid out.
        layout_.clear();
        f = closeWritten(true);
        sessionEnded = true;
        break;
      }
      if (rawWritten_) {
        // A raw session ends after its lead-out as a cue-sheet run does.
        rawWritten_ = false;
        f = closeWritten(pages_.multiSession() != 3);
        sessionEnded = true;
        break;
      }
      sessionEnded =
          medium_->finishSessionAtOnce(!usesWriteParameters(medium_->profile()->number) || pages_.multiSession() != 3);
      // A DVD-R written disc at once (page 05 write type 2 over reserved tracks) gets its
      // lead-out from the flush that follows the last reserved block: the host sends no CLOSE
      // SESSION on that road, so without this the disc would stay open for a session it can
      // never take. A test write ends here too (afterRecording), so it is left alone.
      if (!sessionEnded && !medium_->testWriting() && config_.commandSet == CommandSet::Mmc &&
          !medium_->profile()->isCd() && usesWriteParameters(medium_->profile()->number) &&
          pages_.writeType() == 2 && medium_->reservedTracksFilled()) {
        f = medium_->closeSession(pages_.multiSession() != 3);
        sessionEnded = !f;
      }
      // Track at once (write type 1 of page 05) a CD drive closes the track when its data are
      // flushed: the next WRITE begins a new track under the write parameters that stand then.
      if (!sessionEnded && config_.commandSet == CommandSet::Mmc && medium_->profile()->isCd() &&
          medium_->profile()->method == WriteMethod::Sequential && pages_.writeType() == 1) {
        const auto& tracks = medium_->tracks();
        if (!tracks.empty() && tracks.back().state == TrackState::Invisible && tracks.back().written > 0)
          f = medium_->closeTrack(static_cast<int>(tracks.size()));
      }
      break;
    case op::ReadToc: {
      // Drives of the SCSI-2 days took the format from the top bits of byte 9.
      uint8_t format = cdb.u8At(2) & 0x0F;
      if (format == 0) format = cdb.u8At(9) >> 6;
      auto toc = DiscReplies::toc(*medium_, format, (cdb.u8At(1) & 0x02) != 0, cdb.u8At(6));
      f = toc ? reply(r, *toc, cdb.u16BEAt(7), out) : Failure(sense::invalidFieldInCdb());
      break;
    }
    case op::ReadDiscInformation:
      if (cdb.u8At(1) & 0x07) f = sense::invalidFieldInCdb();  // only the standard block
      else f = reply(r, DiscReplies::discInformation(*medium_), cdb.u16BEAt(7), out);
      break;
    case op::ReadTrackInformation: {
      auto info = DiscReplies::trackInformation(*medium_, TrackAddress(cdb.u8At(1) & 0x03), cdb.u32BEAt(2));
      f = info ? reply(r, *info, cdb.u16BEAt(7), out) : Failure(sense::invalidFieldInCdb());
      break;
    }
    case op::ReserveTrack: f = medium_->reserveTrack(cdb.u32BEAt(5)); break;
    case op::CloseTrackSession: f = closeTrackSession(cdb); break;
    case op::SendCueSheet: f = sendCueSheet(r, cdb); break;
    case op::Blank:
      // MMC-6 6.2 BLANK: type 2 blanks a track (bytes 2-5 its number), type 6 the last
      // session; the others reset the whole disc.
      switch (cdb.u8At(1) & 0x07) {
        case 2: f = medium_->blankTrack(cdb.u32BEAt(2)); break;
        case 6: f = medium_->blankLastSession(); break;
        default: f = medium_->blank(); break;
      }
      if (!f) startImmediate((cdb.u8At(1) & 0x10) != 0, 0x07);
      break;
    case op::FormatUnit: f = formatUnit(r, cdb); break;
    case op::ReadBufferCapacity: f = readBufferCapacity(r, cdb, out); break;
    case op::GetPerformance: f = getPerformance(r, cdb, out); break;
    case op::ReadDiscStructure: {
      auto s = DiscReplies::discStructure(*medium_, cdb.u8At(1) & 0x0F, cdb.u8At(7));
      f = s ? reply(r, *s, cdb.u16BEAt(8), out) : Failure(Sense::of(SenseKey::IllegalRequest, 0x30, 0x02));
      break;
    }
    case op::SendDiscStructure: f = sendDiscStructure(r, cdb); break;
    case op::SetStreaming: f = setStreaming(r, cdb); break;
    case op::MechanismStatus: f = mechanismStatus(r, cdb, out); break;
    default:
      f = vendorLength ? vendorCommand(r, cdb, out) : Failure(sense::invalidOpcode());
      break;
  }
  if (!cdb.ok()) f = sense::invalidFieldInCdb();
  if (f) return checkCondition(*f);
  afterRecording(opcode, cdb, sessionEnded);
  if (plan && plan->spec.kind == FaultKind::ShortTransfer) out.transferred = std::min(out.transferred, plan->spec.transferBytes);
  return out;
}

Failure VirtualDrive::reply(const ScsiRequest& r, const std::vector<uint8_t>& bytes, uint32_t allocation, ScsiResult& out) {
  if (r.direction != DataDirection::In && allocation) return sense::invalidFieldInCdb();
  const uint32_t n = std::min<uint32_t>({static_cast<uint32_t>(bytes.size()), allocation, r.length});
  if (n) std::memcpy(r.buffer, bytes.data(), n);
  out.transferred = n;
  return std::nullopt;
}

Failure VirtualDrive::dataOut(const ScsiRequest& r, uint32_t needed, ByteCursor* data) const {
  if (needed == 0) {
    *data = ByteCursor(nullptr, 0);
    return std::nullopt;
  }
  if (r.direction != DataDirection::Out || r.length < needed) return sense::parameterListLength();
  *data = ByteCursor(r.buffer, needed);
  return std::nullopt;
}

// SPC-4 6.6 INQUIRY, standard data
Failure VirtualDrive::inquiry(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  if (cdb.u8At(1) & 0x01) return sense::invalidFieldInCdb();  // no vital product data pages
  ReplyBuilder b(kInquiryBytes);
  b.u8(0, config_.deviceType);
  b.u8(1, 0x80);  // removable
  b.u8(2, 0x00);
  b.u8(3, 0x32);  // ATAPI transport, response data format 2
  b.u8(4, kInquiryBytes - 5);
  b.text(8, config_.vendor.c_str(), 8);
  b.text(16, config_.product.c_str(), 16);
  b.text(32, config_.revision.c_str(), 4);
  b.text(36, "VS000001", 8);
  return reply(r, b.take(), cdb.u16BEAt(3), out);
}

Failure VirtualDrive::requestSense(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  Sense s = busy_.remaining > 0 ? busySense() : lastSense_;
  lastSense_ = Sense{};
  std::vector<uint8_t> bytes(kFixedSenseBytes);
  s.toFixed(bytes.data(), static_cast<int>(bytes.size()));
  return reply(r, bytes, cdb.u8At(4), out);
}

// MMC-6 6.6 GET CONFIGURATION
Failure VirtualDrive::getConfiguration(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const uint8_t rt = cdb.u8At(1) & 0x03;
  if (rt == 3) return sense::invalidFieldInCdb();
  return reply(r, features_.reply(ConfigurationRequest(rt), cdb.u16BEAt(2), currentProfile(), formattedLastLba()),
               cdb.u16BEAt(7), out);
}

// The last block of a formatted overwrite medium; 0 when it is not formatted.
uint32_t VirtualDrive::formattedLastLba() const {
  if (!medium_->present() || !medium_->formatted()) return 0;
  const auto& tracks = medium_->tracks();
  const uint32_t blocks = tracks.empty() ? medium_->capacity() : tracks.front().size;
  return blocks ? blocks - 1 : 0;
}

// SBC-3 VERIFY (10): without BYTCHK every block is taken as readable; with it the data out
// is compared with the stored blocks.
Failure VirtualDrive::verify10(const ScsiRequest& r, ByteCursor cdb) {
  const Address a = addressOf(cdb);
  if (!a.present) return sense::invalidFieldInCdb();
  if (!(cdb.u8At(1) & 0x02) || a.blocks == 0) return std::nullopt;
  const TrackConfig* t = medium_->recordedTrackAt(a.lba);
  if (!t) return sense::lbaOutOfRange();
  const uint64_t needed = uint64_t(a.blocks) * t->blockSize;
  if (r.direction != DataDirection::Out || r.length < needed) return sense::invalidFieldInCdb();
  std::vector<uint8_t> stored(static_cast<size_t>(needed));
  if (Failure f = medium_->readBlocks(a.lba, a.blocks, stored.data(), static_cast<uint32_t>(stored.size()))) return f;
  if (std::memcmp(stored.data(), r.buffer, stored.size()) != 0) return sense::miscompare();
  return std::nullopt;
}

// SPC-4 6.12 MODE SENSE(10)
Failure VirtualDrive::modeSense(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const bool dbd = cdb.u8At(1) & 0x08;
  const uint8_t page = cdb.u8At(2) & 0x3F;
  const auto pc = PageControl(cdb.u8At(2) >> 6);
  if (pc == PageControl::Saved) return Sense::of(SenseKey::IllegalRequest, 0x39, 0x00);
  // SPC lets a device return no block descriptor though DBD is clear; MMC drives commonly do.
  auto data = pages_.sense(page, pc, !dbd && config_.blockDescriptors10, readBlockLength_);
  if (!data) return sense::invalidFieldInCdb();
  return reply(r, *data, cdb.u16BEAt(7), out);
}

// SPC-4 6.10 MODE SELECT(10). Without PF the parameters are vendor specific: the older drives of
// the vendor sets lay theirs out as pages, a multimedia drive knows the page format alone.
Failure VirtualDrive::modeSelect(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  if (!(cdb.u8At(1) & 0x10) && !VendorCommandSet::isVendor(config_.commandSet)) return sense::invalidFieldInCdb();
  ByteCursor data(nullptr, 0);
  if (Failure f = dataOut(r, cdb.u16BEAt(7), &data)) return f;
  if (data.size() == 0) return std::nullopt;
  // SPC reserves the mode data length in a parameter list; a strict drive checks that it is 0.
  if (config_.strictModeSelect && data.size() >= 2 && data.u16BEAt(0) != 0) return sense::invalidFieldInParameters();
  Failure f = pages_.select(data, &readBlockLength_);
  // The plasmon drives report the speed and test write they were given in page 0x21 too.
  if (!f && config_.commandSet == CommandSet::Plasmon) pages_.copyBytes(0x23, 2, 0x21, 28, 2);
  return f;
}

// SPC-4 6.11 MODE SENSE(6): the same pages behind a 4-byte header.
Failure VirtualDrive::modeSense6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const bool dbd = cdb.u8At(1) & 0x08;
  const uint8_t page = cdb.u8At(2) & 0x3F;
  const auto pc = PageControl(cdb.u8At(2) >> 6);
  if (pc == PageControl::Saved) return Sense::of(SenseKey::IllegalRequest, 0x39, 0x00);
  // Page 0 (no page format): the header and the block descriptor alone.
  auto data = pages_.sense(page == 0 ? 0x3F : page, pc, !dbd, readBlockLength_);
  if (!data || data->size() < 8) return sense::invalidFieldInCdb();
  if (page == 0) data->resize(std::min<size_t>(data->size(), 8 + (*data)[7]));
  // The 10-byte form's header: length (2), medium type, device-specific, 2 reserved,
  // block descriptor length (2).
  std::vector<uint8_t> six{0, (*data)[2], (*data)[3], (*data)[7]};
  six.insert(six.end(), data->begin() + 8, data->end());
  if (six.size() > 256) six.resize(256);
  six[0] = static_cast<uint8_t>(six.size() - 1);
  return reply(r, six, cdb.u8At(4), out);
}

// SPC-4 6.9 MODE SELECT(6): the parameter list in its 4-byte header form.
Failure VirtualDrive::modeSelect6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  ByteCursor data(nullptr, 0);
  if (Failure f = dataOut(r, cdb.u8At(4), &data)) return f;
  if (data.size() == 0) return std::nullopt;
  if (data.size() < 4) return sense::parameterListLength();
  if (config_.strictModeSelect && data.u8At(0) != 0) return sense::invalidFieldInParameters();
  std::vector<uint8_t> ten{0, 0, data.u8At(1), data.u8At(2), 0, 0, 0, data.u8At(3)};
  for (size_t i = 4; i < data.size(); ++i) ten.push_back(data.u8At(i));
  return pages_.select(ByteCursor(ten.data(), ten.size()), &readBlockLength_);
}

// MMC-6 6.39 START STOP UNIT
Failure VirtualDrive::startStop(ByteCursor cdb) {
  const uint8_t b4 = cdb.u8At(4);
  if (!(b4 & 0x02)) return std::nullopt;  // spin up or down only
  if (b4 & 0x01) {
    trayOpen_ = false;
    return std::nullopt;
  }
  if (preventRemoval_) return Sense::of(SenseKey::IllegalRequest, 0x53, 0x02);
  trayOpen_ = true;
  return std::nullopt;
}

Failure VirtualDrive::rawSector(const TrackConfig& t, int64_t lba, uint8_t* out) {
  uint8_t stored[CdSectorEncoder::kRawBytes];
  if (Failure f = medium_->readBlocks(lba, 1, stored, sizeof stored)) return f;
  if (t.blockSize == CdSectorEncoder::kRawBytes) std::memcpy(out, stored, CdSectorEncoder::kRawBytes);
  else if (t.mode == 2 && t.form == 1) CdSectorEncoder::encodeMode2Form1(lba, stored, out);
  else if (t.mode == 2 && t.form == 2) CdSectorEncoder::encodeMode2Form2(lba, stored, out);
  else if (t.mode == 2) CdSectorEncoder::encodeMode2(lba, stored, out);
  else CdSectorEncoder::encodeMode1(lba, stored, out);
  return std::nullopt;
}

// MMC-6 6.15 READ (10) and the SCSI-2 READ (6): 2048-byte mode 1 user data, or whole sectors
// after a 2352-byte block length was selected.
Failure VirtualDrive::read(const ScsiRequest& r, int64_t lba, uint32_t blocks, ScsiResult& out) {
  if (blocks == 0) return std::nullopt;
  const TrackConfig* t = medium_->recordedTrackAt(lba);
  if (!t) return sense::lbaOutOfRange();
  const uint32_t blockBytes = readBlockLength_;
  const bool raw = blockBytes == CdSectorEncoder::kRawBytes;
  const bool mode2 = blockBytes == CdSectorEncoder::kMode2UserBytes;
  // Mode 2 tracks: whole 2336-byte blocks, or the 2048 bytes of Form 1 sectors.
  const bool mode2Track = !t->audio && t->mode == 2;
  if ((mode2 || blockBytes == CdSectorEncoder::kForm2UserBytes) && !mode2Track) return sense::illegalModeForTrack();
  if (!raw && !mode2 && (t->audio || (t->mode != 1 && !mode2Track))) return sense::illegalModeForTrack();
  const uint64_t needed = uint64_t(blocks) * blockBytes;
  if (r.direction != DataDirection::In || r.length < needed) return sense::invalidFieldInCdb();
  if (r.length > needed && !config_.acceptOversizedRead) return sense::invalidFieldInCdb();
  if (t->blockSize == blockBytes) {
    // The common case: straight from the image into the caller's buffer.
    if (Failure f = medium_->readBlocks(lba, blocks, r.buffer, r.length)) return f;
  } else if (mode2Track && !raw) {
    // The 2336 bytes after the header, of which a sector's sub-header tells the form.
    uint8_t sector[CdSectorEncoder::kRawBytes];
    const uint8_t* block = sector + 16;
    for (uint32_t i = 0; i < blocks; ++i) {
      if (Failure f = rawSector(*t, lba + i, sector)) return f;
      uint8_t* out = r.buffer + size_t(i) * blockBytes;
      const bool form2 = block[2] & CdSectorEncoder::kSubmodeForm2;
      if (mode2) {
        std::memcpy(out, block, CdSectorEncoder::kMode2UserBytes);
      } else if (blockBytes == CdSectorEncoder::kForm2UserBytes) {
        if (!form2) return sense::illegalModeForTrack();
        std::memcpy(out, block + 8, CdSectorEncoder::kForm2UserBytes);
      } else {
        // MMC-6 4.2.5: READ (10) of a Mode 2 Form 2 sector is an illegal mode for the track.
        if (form2) return sense::illegalModeForTrack();
        std::memcpy(out, block + 8, CdSectorEncoder::kUserBytes);
      }
    }
  } else if (raw) {
    if (!medium_->profile()->isCd()) return sense::illegalModeForTrack();
    for (uint32_t i = 0; i < blocks; ++i)
      if (Failure f = rawSector(*t, lba + i, r.buffer + size_t(i) * CdSectorEncoder::kRawBytes)) return f;
  } else {
    uint8_t sector[CdSectorEncoder::kRawBytes];
    for (uint32_t i = 0; i < blocks; ++i) {
      if (Failure f = medium_->readBlocks(lba + i, 1, sector, sizeof sector)) return f;
      std::memcpy(r.buffer + size_t(i) * CdSectorEncoder::kUserBytes, sector + 16, CdSectorEncoder::kUserBytes);
    }
  }
  out.transferred = static_cast<uint32_t>(needed);
  return std::nullopt;
}

// MMC-6 6.19 READ CD
Failure VirtualDrive::readCd(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const uint8_t expected = (cdb.u8At(1) >> 2) & 0x07;
  const int64_t lba = static_cast<int32_t>(cdb.u32BEAt(2));
  const uint32_t blocks = cdb.u24BEAt(6);
  const uint8_t select = cdb.u8At(9);
  const uint8_t subChannel = cdb.u8At(10) & 0x07;
  if (!medium_->profile()->isCd()) return Sense::of(SenseKey::IllegalRequest, 0x30, 0x02);
  if (subChannel == 3 || subChannel > 4 || expected > 5) return sense::invalidFieldInCdb();
  if (blocks == 0) return std::nullopt;
  const TrackConfig* t = medium_->recordedTrackAt(lba);
  if (!t || lba + int64_t(blocks) > t->start + int64_t(t->state == TrackState::Complete ? t->size : t->written))
    return sense::lbaOutOfRange();
  // Expected sector type: 1 CD-DA, 2 mode 1, 3 mode 2 formless, 4 and 5 mode 2 forms 1 and 2.
  // A track of one form takes types 3 and its own form; a formless one any mode 2 type.
  const uint8_t actual = t->audio ? 1 : t->mode == 1 ? 2 : 3;
  if (expected != 0 && (actual == 3 ? expected < 3 : expected != actual)) return sense::illegalModeForTrack();
  if (actual == 3 && t->form && expected > 3 && expected != 3 + t->form) return sense::illegalModeForTrack();
  const bool sync = select & 0x80;
  const uint8_t headers = (select >> 5) & 0x03;
  const bool user = select & 0x10;
  const bool edcEcc = select & 0x08;
  const uint8_t errors = (select >> 1) & 0x03;
  if (errors == 3) return sense::invalidFieldInCdb();
  // Fields of the raw sector in the order READ CD returns them: offset and size.
  struct Field {
    int from, bytes;
  };
  std::vector<Field> fields;
  if (t->audio) {
    if (user) fields.push_back({0, CdSectorEncoder::kRawBytes});
  } else {
    if (sync) fields.push_back({0, 12});
    if (headers & 1) fields.push_back({12, 4});
    if (t->mode == 1) {
      if (user) fields.push_back({16, CdSectorEncoder::kUserBytes});
      if (edcEcc) fields.push_back({CdSectorEncoder::kEdcOffset, kReadCdEdcEccBytes});
    } else if (t->form == 0 || expected == 3) {
      if (user) fields.push_back({16, CdSectorEncoder::kMode2UserBytes});
    } else {
      // Sub-header, user data, then form 1's EDC and parity. Form 2's user data carries its
      // spare EDC bytes: 2324 + 4.
      const bool form1 = t->form == 1;
      if (headers & 2) fields.push_back({16, CdSectorEncoder::kSubHeaderBytes});
      if (user)
        fields.push_back({24, form1 ? CdSectorEncoder::kUserBytes : CdSectorEncoder::kRawBytes - 24});
      if (edcEcc && form1)
        fields.push_back({CdSectorEncoder::kForm1EdcOffset, CdSectorEncoder::kRawBytes - CdSectorEncoder::kForm1EdcOffset});
    }
  }
  int mainBytes = 0;
  for (const Field& f : fields) mainBytes += f.bytes;
  const int errorBytes = errors == 1 ? 294 : errors == 2 ? 296 : 0;
  const int subBytes = subChannel == 2 ? kQSubChannelBytes : subChannel ? kRawSubChannelBytes : 0;
  const uint64_t perSector = uint64_t(mainBytes) + errorBytes + subBytes;
  const uint64_t total = perSector * blocks;
  if (r.direction != DataDirection::In || r.length < total) return sense::invalidFieldInCdb();
  uint8_t raw[CdSectorEncoder::kRawBytes];
  uint8_t* dst = r.buffer;
  for (uint32_t i = 0; i < blocks; ++i) {
    const int64_t at = lba + i;
    if (Failure f = rawSector(*t, at, raw)) return f;
    uint8_t* p = dst;
    for (const Field& f : fields) {
      std::memcpy(p, raw + f.from, f.bytes);
      p += f.bytes;
    }
    std::memset(p, 0, errorBytes + subBytes);
    if (subChannel == 2) formattedQ(*t, at, p + errorBytes);
    dst += perSector;
  }
  out.transferred = static_cast<uint32_t>(total);
  return std::nullopt;
}

// Formatted Q sub-channel: mode 1 position data (ADR 1) with BCD track, index, relative and
// absolute time.
void VirtualDrive::formattedQ(const TrackConfig& t, int64_t lba, uint8_t* q) const {
  auto bcd = [](int v) { return uint8_t((v / 10) << 4 | (v % 10)); };
  uint8_t rel[3], abs[3];
  DiscReplies::msf(lba - t.start - 150, rel);
  DiscReplies::msf(lba, abs);
  q[0] = t.audio ? 0x01 : 0x41;
  q[1] = bcd(medium_->trackNumberOf(&t));
  q[2] = 0x01;
  for (int k = 0; k < 3; ++k) q[3 + k] = bcd(rel[k]);
  for (int k = 0; k < 3; ++k) q[7 + k] = bcd(abs[k]);
}

// MMC-6 6.44 WRITE (10), 6.45 WRITE (12), 6.46 WRITE AND VERIFY (10)
Failure VirtualDrive::write(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out, const std::optional<FaultPlan>& plan) {
  Address a = addressOf(cdb);
  if (!a.present) return sense::invalidFieldInCdb();
  if (a.blocks == 0) return std::nullopt;
  const CommandSet set = config_.commandSet;
  if (VendorCommandSet::multimediaBase(set) && !layout_.empty()) {
    // A disc-at-once run of 0xED: the drive places the host's lead-in itself; from the first
    // pregap on the MP 6200S's writes carry their address, which must be the drive's position.
    if (r.direction != DataDirection::Out || r.length == 0 || r.length % a.blocks) return sense::invalidFieldInCdb();
    if (set == CommandSet::Mp6200s && position_ >= -150 && a.lba != position_) return sense::invalidWriteAddress();
    return positionedWrite(r, position_, a.blocks, r.length / a.blocks, out);
  }
  // The MP 6200A writes where its open track stands whatever the address field says.
  if (set == CommandSet::Mp6200a) a.lba = static_cast<int32_t>(openTrackPosition());
  if (set == CommandSet::Philips && medium_->profile()->isCd()) {
    if (pages_.writeType() == 3 && pages_.dataBlockType() == 1) return rawWrite(r, a.lba, a.blocks, out);
    // The drives of this line take the host's post-gap after a cue sheet's lead-out and drop it.
    if (medium_->saoActive() && medium_->saoNext() >= medium_->saoLeadOut() && a.lba >= medium_->saoLeadOut()) {
      out.transferred = r.length;
      return std::nullopt;
    }
  }
  if (!VendorCommandSet::multimediaBase(set)) {
    if (r.direction != DataDirection::Out || r.length == 0 || r.length % a.blocks) return sense::invalidFieldInCdb();
    const int64_t at = VendorCommandSet::addresslessWrites(set) ? position_ : a.lba;
    return positionedWrite(r, at, a.blocks, r.length / a.blocks, out);
  }
  const WriteFormat format = writeFormat();
  const uint16_t defaultBytes = format.blockBytes;
  const int64_t host = medium_->hostBytesFor(a.lba, a.blocks, defaultBytes);
  if (host < 0) return sense::invalidWriteAddress();
  const uint64_t needed = static_cast<uint64_t>(host);
  // Blocks the drive generates (a cue sheet's generated pregap) come without data.
  if (needed > 0 && (r.direction != DataDirection::Out || r.length < needed)) return sense::invalidFieldInCdb();
  uint32_t blocks = a.blocks;
  Failure midTrack;
  if (plan && plan->spec.kind == FaultKind::WriteErrorMidTrack) {
    blocks = static_cast<uint32_t>(plan->spec.lbaFirst - a.lba);
    const FaultSpec& s = plan->spec;
    midTrack = s.key ? Sense::of(SenseKey(s.key), s.asc, s.ascq) : sense::writeError();
  }
  uint32_t written = 0;
  Failure f = medium_->write(a.lba, blocks, r.buffer, format, &written);
  out.transferred = written == a.blocks ? static_cast<uint32_t>(needed)
                                        : static_cast<uint32_t>(medium_->hostBytesFor(a.lba, written, defaultBytes));
  return f ? f : midTrack;
}

// The SCSI-2 WRITE (6): the count in byte 4 (0 for 256 blocks). The vendor sets' drives
// write it at their position, whatever its address field; a multimedia drive has no WRITE(6).
Failure VirtualDrive::write6(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  if (!VendorCommandSet::isVendor(config_.commandSet)) return sense::invalidOpcode();
  const uint32_t blocks = cdb.u8At(4) ? cdb.u8At(4) : 256u;
  if (r.direction != DataDirection::Out || r.length == 0 || r.length % blocks) return sense::invalidFieldInCdb();
  return positionedWrite(r, position_, blocks, r.length / blocks, out);
}

// MMC-6 6.3 CLOSE TRACK/SESSION
Failure VirtualDrive::closeTrackSession(ByteCursor cdb) {
  const bool immediate = cdb.u8At(1) & 0x01;
  const uint8_t function = cdb.u8At(2) & 0x07;
  const uint16_t track = cdb.u16BEAt(4);
  const uint16_t p = medium_->profile()->number;
  Failure f;
  switch (function) {
    case 1:
      f = medium_->closeTrack(track == 0xFF ? static_cast<int>(medium_->tracks().size()) : track);
      break;
    case 2:
      // Recorders with a write parameters page finalize unless it asks for a next session;
      // DVD+R and BD-R close the session and stay appendable.
      f = medium_->closeSession(usesWriteParameters(p) && pages_.multiSession() != 3);
      break;
    case 5:
    case 6:
      f = medium_->closeSession(true);
      break;
    default:
      return sense::invalidFieldInCdb();
  }
  if (!f) startImmediate(immediate, 0x07);
  return f;
}

// MMC-6 6.33 SEND CUE SHEET
Failure VirtualDrive::sendCueSheet(const ScsiRequest& r, ByteCursor cdb) {
  const uint32_t length = cdb.u24BEAt(6);
  if (length == 0 || length > CueSheet::kMaxBytes) return sense::invalidFieldInCdb();
  ByteCursor data(nullptr, 0);
  if (Failure f = dataOut(r, length, &data)) return f;
  CueSheet cue;
  if (!cue.parse(data)) return sense::invalidFieldInParameters();
  return medium_->applyCueSheet(cue);
}

// MMC-6 6.5 FORMAT UNIT: a 4-byte header (Immed in byte 1) and one 8-byte format descriptor
Failure VirtualDrive::formatUnit(const ScsiRequest& r, ByteCursor cdb) {
  uint32_t blocks = 0;
  uint8_t type = 0x00;
  bool immediate = false;
  if (cdb.u8At(1) & 0x10) {
    ByteCursor data(nullptr, 0);
    if (Failure f = dataOut(r, kFormatListBytes, &data)) return f;
    if (data.u16BEAt(2) < 8) return sense::parameterListLength();
    immediate = data.u8At(1) & 0x02;
    blocks = data.u32BEAt(4);
    type = data.u8At(8) >> 2;
  } else if (medium_->profile()->number == profile::DvdPlusRw) {
    type = 0x26;  // the only format a DVD+RW has
  }
  Failure f = medium_->format(type, blocks);
  if (!f) startImmediate(immediate, 0x04);
  return f;
}

// MMC-6 6.29 READ BUFFER CAPACITY: writes complete at once, so the buffer is always empty.
Failure VirtualDrive::readBufferCapacity(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  ReplyBuilder b(12);
  b.u16(0, 10);
  const bool blocks = cdb.u8At(1) & 0x01;
  b.u8(3, blocks ? 0x01 : 0x00);
  b.u32(4, blocks ? 0 : kBufferBytes);
  b.u32(8, blocks ? kBufferBytes / Medium::kUserBlockBytes : kBufferBytes);
  return reply(r, b.take(), cdb.u16BEAt(7), out);
}

// MMC-6 6.39 SET STREAMING, performance descriptor type only
Failure VirtualDrive::setStreaming(const ScsiRequest& r, ByteCursor cdb) {
  if (cdb.u8At(8) != 0) return sense::invalidFieldInCdb();
  ByteCursor data(nullptr, 0);
  if (Failure f = dataOut(r, cdb.u16BEAt(9), &data)) return f;
  if (data.size() < kStreamingDescriptorBytes) return sense::parameterListLength();
  return std::nullopt;
}

// MMC-6 6.12 MECHANISM STATUS: a tray drive without changer slots
Failure VirtualDrive::mechanismStatus(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  ReplyBuilder b(8);
  b.u8(1, trayOpen_ ? 0x10 : 0x00);
  return reply(r, b.take(), cdb.u16BEAt(8), out);
}

// MMC-6 6.8 GET PERFORMANCE, types 00h (performance) and 03h (write speed)
Failure VirtualDrive::getPerformance(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const uint8_t dataType = cdb.u8At(1) & 0x1F;
  const uint32_t maxDescriptors = std::min<uint32_t>(cdb.u16BEAt(8), kMaxPerformanceDescriptors);
  const uint8_t type = cdb.u8At(10);
  const auto speeds = pages_.writeSpeeds();
  const uint32_t capacity = medium_->present() ? medium_->capacity() : 0;
  ReplyBuilder b(8);
  if (type == 0x00) {
    const bool writing = dataType & 0x04;
    if (dataType & 0x03) return sense::invalidFieldInCdb();  // no exception lists
    b.u8(4, writing ? 0x02 : 0x00);
    if (maxDescriptors && !speeds.empty()) {
      b.u32(8, 0);
      b.u32(12, speeds.front());
      b.u32(16, capacity ? capacity - 1 : 0);
      b.u32(20, speeds.front());
    }
  } else if (type == 0x03) {
    for (uint32_t i = 0; i < speeds.size() && i < maxDescriptors; ++i) {
      const size_t at = 8 + 16 * i;
      b.u8(at, 0x02);  // exact
      b.u32(at + 4, capacity ? capacity - 1 : 0);
      b.u32(at + 8, speeds.front());
      b.u32(at + 12, speeds[i]);
    }
  } else {
    return sense::invalidFieldInCdb();
  }
  b.u32(0, static_cast<uint32_t>(b.size() - 4));
  return reply(r, b.take(), 0xFFFFFFFF, out);
}

// MMC-6 6.34 SEND DISC STRUCTURE formats 20h and 21h
Failure VirtualDrive::sendDiscStructure(const ScsiRequest& r, ByteCursor cdb) {
  const uint8_t format = cdb.u8At(7);
  ByteCursor data(nullptr, 0);
  if (Failure f = dataOut(r, cdb.u16BEAt(8), &data)) return f;
  if (medium_->profile()->family != MediumFamily::Dvd) return Sense::of(SenseKey::IllegalRequest, 0x30, 0x02);
  const uint32_t value = data.u32BEAt(8);
  if (!data.ok()) return sense::parameterListLength();
  if (format == 0x20) return medium_->setLayerBoundary(value);
  if (format == 0x21) return medium_->setMiddleAreaStart(value);
  return sense::invalidFieldInCdb();
}

DriveConfig VirtualDrive::snapshot() {
  std::lock_guard<std::mutex> lock(mutex_);
  DriveConfig c = config_;
  c.medium = medium_->snapshot();
  if (!VendorCommandSet::multimediaBase(c.commandSet)) {
    for (const auto& p : VendorCommandSet::defaultPages(c.commandSet)) c.vendorPages[p[0]] = pages_.page(p[0]);
  } else {
    c.page05 = pages_.page(ModePages::kWriteParameters);
  }
  return c;
}

bool VirtualDrive::subChannel(int64_t lba, uint8_t* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = subChannel_.find(lba);
  if (it == subChannel_.end()) return false;
  std::memcpy(out, it->second.data(), it->second.size());
  return true;
}

bool VirtualDrive::nextTrack(int* number, int64_t* address) const {
  const auto& tracks = medium_->tracks();
  if (medium_->status() == DiscStatus::Complete || tracks.empty() || tracks.back().state != TrackState::Invisible)
    return false;
  const TrackConfig& open = tracks.back();
  *number = static_cast<int>(tracks.size()) + (open.written > 0 ? 1 : 0);
  *address = open.start + open.written;
  return true;
}

int64_t VirtualDrive::openTrackPosition() const {
  const auto& tracks = medium_->tracks();
  if (tracks.empty() || tracks.back().state == TrackState::Complete) return 0;
  return tracks.back().start + tracks.back().written;
}

Failure VirtualDrive::closeWritten(bool finalize) {
  const auto& tracks = medium_->tracks();
  if (tracks.empty()) return std::nullopt;
  if (tracks.back().state != TrackState::Complete && tracks.back().written > 0)
    if (Failure f = medium_->closeTrack(static_cast<int>(tracks.size()))) return f;
  return medium_->lastSessionOpen() ? medium_->closeSession(finalize) : std::nullopt;
}

Failure VirtualDrive::rawWrite(const ScsiRequest& r, int64_t lba, uint32_t blocks, ScsiResult& out) {
  constexpr uint32_t kRawBlock = CdSectorEncoder::kRawBytes + kQSubChannelBytes;
  const uint64_t needed = uint64_t(blocks) * kRawBlock;
  if (r.direction != DataDirection::Out || r.length < needed) return sense::invalidFieldInCdb();
  // Main data from the program area on is stored (the lead-in's and the first pregap's is
  // the drive's own), up to the lead-out; every block's sub-channel is kept.
  std::vector<uint8_t> main;
  int64_t runStart = 0;
  bool runAudio = false;
  auto flush = [&]() -> Failure {
    if (main.empty()) return std::nullopt;
    const uint32_t n = static_cast<uint32_t>(main.size() / CdSectorEncoder::kRawBytes);
    WriteFormat format;
    format.blockBytes = CdSectorEncoder::kRawBytes;
    format.audio = runAudio;
    uint32_t written = 0;
    Failure f = medium_->write(runStart, n, main.data(), format, &written);
    main.clear();
    return f;
  };
  for (uint32_t k = 0; k < blocks; ++k) {
    const uint8_t* block = r.buffer + size_t(k) * kRawBlock;
    const uint8_t* q = block + CdSectorEncoder::kRawBytes;
    std::array<uint8_t, 16> kept;
    std::memcpy(kept.data(), q, kept.size());
    subChannel_[lba + k] = kept;
    const bool audio = (q[0] & 0x40) == 0;
    const bool stored = lba + k >= 0 && q[1] != 0xAA;
    if (!main.empty() && (!stored || audio != runAudio))
      if (Failure f = flush()) return f;
    if (!stored) continue;
    if (main.empty()) {
      runStart = lba + k;
      runAudio = audio;
    }
    main.insert(main.end(), block, block + CdSectorEncoder::kRawBytes);
  }
  if (Failure f = flush()) return f;
  rawWritten_ = true;
  out.transferred = static_cast<uint32_t>(needed);
  return std::nullopt;
}

Failure VirtualDrive::positionedWrite(const ScsiRequest& r, int64_t lba, uint32_t blocks, uint32_t blockBytes,
                                      ScsiResult& out) {
  if (blockBytes != 2048 && blockBytes != 2324 && blockBytes != 2336 && blockBytes != CdSectorEncoder::kRawBytes)
    return sense::invalidFieldInCdb();
  if (r.direction != DataDirection::Out || r.length < uint64_t(blocks) * blockBytes) return sense::invalidFieldInCdb();
  position_ = lba + blocks;
  out.transferred = blocks * blockBytes;
  int64_t from = std::max<int64_t>(lba, 0);
  int64_t to = lba + blocks;
  bool audio = trackAudio_;
  if (!layout_.empty()) {
    // Disc at once: what lies outside the layout's tracks (lead-in, pregap, lead-out) is the
    // drive's own.
    from = std::max(from, layout_.front().start);
    to = std::min(to, layout_.back().end);
    for (const auto& e : layout_)
      if (from >= e.start && from < e.end) audio = e.audio;
  }
  if (from >= to) return std::nullopt;
  WriteFormat format;
  format.blockBytes = static_cast<uint16_t>(blockBytes);
  format.audio = audio && blockBytes == CdSectorEncoder::kRawBytes;
  format.mode = blockBytes == 2048 || blockBytes == CdSectorEncoder::kRawBytes ? 1 : 2;
  uint32_t written = 0;
  const uint8_t* data = r.buffer + size_t(from - lba) * blockBytes;
  const size_t bytes = size_t(to - from) * blockBytes;
  std::vector<uint8_t> unswapped;
  if (config_.commandSet == CommandSet::Ro1420 && blockBytes == CdSectorEncoder::kRawBytes) {
    // The RO 1420 takes whole sectors with the two bytes of every 16-bit word swapped.
    unswapped.resize(bytes);
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      unswapped[i] = data[i + 1];
      unswapped[i + 1] = data[i];
    }
    data = unswapped.data();
  }
  return medium_->write(from, static_cast<uint32_t>(to - from), data, format, &written);
}

// The 12-byte CD-DA read of the older drives: LBA in bytes 2-5, count in 6-9; 2352 bytes a
// block, with the 16 bytes of formatted Q behind each when the buffer holds 2368.
Failure VirtualDrive::readCdda(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const int64_t lba = static_cast<int32_t>(cdb.u32BEAt(2));
  const uint32_t blocks = cdb.u32BEAt(6);
  if (blocks == 0) return std::nullopt;
  const TrackConfig* t = medium_->recordedTrackAt(lba);
  if (!t || lba + int64_t(blocks) > t->start + int64_t(t->written ? t->written : t->size)) return sense::lbaOutOfRange();
  const bool withQ = r.length >= uint64_t(blocks) * (CdSectorEncoder::kRawBytes + kQSubChannelBytes);
  const uint32_t per = CdSectorEncoder::kRawBytes + (withQ ? kQSubChannelBytes : 0);
  if (r.direction != DataDirection::In || r.length < uint64_t(blocks) * per) return sense::invalidFieldInCdb();
  for (uint32_t i = 0; i < blocks; ++i) {
    uint8_t* p = r.buffer + size_t(i) * per;
    if (Failure f = rawSector(*t, lba + i, p)) return f;
    if (withQ) formattedQ(*t, lba + i, p + CdSectorEncoder::kRawBytes);
  }
  out.transferred = blocks * per;
  return std::nullopt;
}

Failure VirtualDrive::vendorCommand(const ScsiRequest& r, ByteCursor cdb, ScsiResult& out) {
  const uint8_t opcode = cdb.u8At(0);
  const CommandSet set = config_.commandSet;
  auto scenarioReply = [&](uint32_t allocation) {
    auto it = config_.vendorReplies.find(opcode);
    const std::vector<uint8_t> bytes = it != config_.vendorReplies.end() ? it->second : std::vector<uint8_t>(allocation);
    return reply(r, bytes, allocation, out);
  };
  auto mediumThere = [&]() -> Failure {
    if (trayOpen_) return Sense::of(SenseKey::NotReady, 0x3A, 0x02);
    if (!medium_->present()) return sense::mediumNotPresent();
    return std::nullopt;
  };
  if (VendorCommandSet::layoutSet(set)) {
    switch (opcode) {
      case 0xEE: return scenarioReply(cdb.u8At(8));
      case 0xED: {  // disc layout: 20-byte entries; the drive then stands at its lead-in
        if (Failure f = mediumThere()) return f;
        ByteCursor data(nullptr, 0);
        if (Failure f = dataOut(r, cdb.u8At(8), &data)) return f;
        // The RO 1420 counts its entries from 150 blocks before block 0; the MP 6200S marks
        // audio with type 2, the others with 0.
        const int64_t base = set == CommandSet::Ro1420 ? 150 : 0;
        const uint8_t audioType = set == CommandSet::Mp6200s ? 2 : 0;
        std::vector<LayoutEntry> layout;
        for (size_t at = 0; at + 20 <= data.size(); at += 20)
          layout.push_back({int64_t(int32_t(data.u32BEAt(at + 12))) + base, int64_t(int32_t(data.u32BEAt(at + 16))) + base,
                            data.u8At(at + 2) == audioType});
        if (layout.empty()) return sense::invalidFieldInParameters();
        auto lead = config_.vendorReplies.find(0xEE);
        const int64_t leadIn = lead != config_.vendorReplies.end() && lead->second.size() >= 2
                                   ? (lead->second[0] << 8 | lead->second[1])
                                   : 0;
        layout_ = std::move(layout);
        position_ = -150 - leadIn;
        return std::nullopt;
      }
      default: break;
    }
  }
  if (set == CommandSet::Ro1420) {
    switch (opcode) {
      case 0xD8:
        if (Failure f = mediumThere()) return f;
        return readCdda(r, cdb, out);
      case 0xE2: return scenarioReply(cdb.u8At(8));
      case 0xE6:  // start a track at the open track's next address
        if (Failure f = mediumThere()) return f;
        layout_.clear();
        position_ = openTrackPosition();
        trackAudio_ = cdb.u8At(6) == 0 || cdb.u8At(6) == 4;
        return std::nullopt;
      case 0xE9:  // fixation; byte 8 bit 3 leaves the disc open for a next session
        if (Failure f = mediumThere()) return f;
        layout_.clear();
        return closeWritten((cdb.u8At(8) & 0x08) == 0);
      default: break;
    }
  } else if (set == CommandSet::Mp6200s) {
    if (opcode == 0xD8) {
      if (Failure f = mediumThere()) return f;
      return readCdda(r, cdb, out);
    }
  } else if (set == CommandSet::Ims) {
    switch (opcode) {
      case 0xE2:
      case 0xE5: return scenarioReply(cdb.u8At(8));
      case 0xE6:  // start a track: the drive writes from the open track's next address
        if (Failure f = mediumThere()) return f;
        layout_.clear();
        position_ = openTrackPosition();
        trackAudio_ = cdb.u8At(6) == 0 || cdb.u8At(6) == 4;
        return std::nullopt;
      case 0xE7:
        trayOpen_ = cdb.u8At(8) == 1;
        return std::nullopt;
      case 0xE9:  // fixation; byte 8 bit 0 leaves the disc open for a next session
        if (Failure f = mediumThere()) return f;
        layout_.clear();
        return closeWritten((cdb.u8At(8) & 1) == 0);
      default: break;
    }
  } else if (set == CommandSet::Jvc || set == CommandSet::Teac) {
    switch (opcode) {
      case 0xB3:
      case 0xE4:
      case 0xEC: return std::nullopt;
      case 0xC2: {  // a subcode (4 bytes: P, Q ADR/control, track, index) or the TOC items
        ByteCursor data(nullptr, 0);
        if (Failure f = dataOut(r, cdb.u8At(8), &data)) return f;
        if (data.size() == 4) trackAudio_ = (data.u8At(1) & 0x40) == 0;
        return std::nullopt;
      }
      case 0xD8:
        if (Failure f = mediumThere()) return f;
        return readCdda(r, cdb, out);
      case 0xE1:  // close the track
        if (Failure f = mediumThere()) return f;
        if (!medium_->tracks().empty() && medium_->tracks().back().state != TrackState::Complete &&
            medium_->tracks().back().written > 0)
          return medium_->closeTrack(static_cast<int>(medium_->tracks().size()));
        return std::nullopt;
      case 0xE3:  // fixation; byte 5 = 0x80 makes the disc final
        if (Failure f = mediumThere()) return f;
        return closeWritten((cdb.u8At(5) & 0x80) != 0);
      case 0xE6: return scenarioReply(r.direction == DataDirection::In ? r.length : 0);
      case 0xE7: trayOpen_ = false; return std::nullopt;
      case 0xED: {
        ByteCursor data(nullptr, 0);
        return dataOut(r, r.length, &data);
      }
      default: break;
    }
  } else if (set == CommandSet::Sony) {
    switch (opcode) {
      case 0xD8:
        if (Failure f = mediumThere()) return f;
        return readCdda(r, cdb, out);
      case 0xE1: {  // data by byte count, at the drive's position
        if (Failure f = mediumThere()) return f;
        const uint32_t bytes = cdb.u24BEAt(1);
        const uint32_t blockBytes = readBlockLength_;
        if (bytes == 0) return std::nullopt;
        if (bytes % blockBytes) return sense::invalidFieldInCdb();
        return positionedWrite(r, position_, bytes / blockBytes, blockBytes, out);
      }
      case 0xF0:  // close the track
        if (Failure f = mediumThere()) return f;
        if (!medium_->tracks().empty() && medium_->tracks().back().state != TrackState::Complete &&
            medium_->tracks().back().written > 0)
          return medium_->closeTrack(static_cast<int>(medium_->tracks().size()));
        return std::nullopt;
      case 0xF1:  // fixation; byte 8 = 1 leaves the disc open for a next session
        if (Failure f = mediumThere()) return f;
        return closeWritten(cdb.u8At(8) != 1);
      case 0xF5:  // start a track
        if (Failure f = mediumThere()) return f;
        position_ = openTrackPosition();
        trackAudio_ = readBlockLength_ == CdSectorEncoder::kRawBytes;
        return std::nullopt;
      case 0xF6: return std::nullopt;
      default: break;
    }
  } else if (set == CommandSet::Yamaha) {
    switch (opcode) {
      case 0xD8:
        if (Failure f = mediumThere()) return f;
        return readCdda(r, cdb, out);
      case 0xE2:
      case 0xE5: return scenarioReply(cdb.u8At(8));
      case 0xE6:  // start a track (or the run a cue sheet laid out); writes carry their address
        if (Failure f = mediumThere()) return f;
        trackAudio_ = (cdb.u8At(6) & 0x07) == 0;
        return std::nullopt;
      case 0xE9:  // fixation; byte 8 bit 3 leaves the disc open for a next session
        if (Failure f = mediumThere()) return f;
        return closeWritten((cdb.u8At(8) & 0x08) == 0);
      case 0xEA: {  // cue sheet of 8-byte entries, its length in bytes 7-8
        if (Failure f = mediumThere()) return f;
        const uint16_t length = cdb.u16BEAt(7);
        if (length == 0 || length % 8) return sense::invalidFieldInCdb();
        ByteCursor data(nullptr, 0);
        return dataOut(r, length, &data);
      }
      default: break;
    }
  } else if (set == CommandSet::Panasonic) {
    if (Failure f = mediumThere()) return f;
    int number = 0;
    int64_t next = 0;
    if (opcode == 0xE9 || opcode == 0xE2) {
      if (!nextTrack(&number, &next)) return sense::cannotWriteMedium();
    }
    switch (opcode) {
      case 0xD4: return readCdda(r, cdb, out);
      case 0xE9: {  // the next track's number (byte 3) and where its pregap starts (bytes 4-7)
        ReplyBuilder b(12);
        b.u8(3, static_cast<uint8_t>(number));
        b.u32(4, static_cast<uint32_t>(next - 150));
        return reply(r, b.take(), cdb.u8At(8), out);
      }
      case 0xE2: {  // start the track byte 4 names (byte 2 = 0: audio); the last one ends
        if (cdb.u8At(4) != number) return sense::invalidFieldInCdb();
        const auto& tracks = medium_->tracks();
        if (!tracks.empty() && tracks.back().state == TrackState::Invisible && tracks.back().written > 0)
          if (Failure f = medium_->closeTrack(static_cast<int>(tracks.size()))) return f;
        layout_.clear();
        position_ = openTrackPosition();
        trackAudio_ = cdb.u8At(2) == 0;
        return std::nullopt;
      }
      case 0xE3:  // fixation; byte 8 bit 0 leaves the disc open for a next session
        layout_.clear();
        return closeWritten((cdb.u8At(8) & 1) == 0);
      default: break;
    }
  } else if (set == CommandSet::Plasmon) {
    switch (opcode) {
      case 0xE2:
      case 0xE5: return scenarioReply(cdb.u8At(8));
      case 0xE6:  // start a track; writes carry their address
        if (Failure f = mediumThere()) return f;
        trackAudio_ = (cdb.u8At(6) & 0x07) == 0;
        return std::nullopt;
      case 0xE7:
        trayOpen_ = cdb.u8At(8) == 1;
        return std::nullopt;
      case 0xE9:  // fixation; byte 8 bit 0 leaves the disc open for a next session
        if (Failure f = mediumThere()) return f;
        return closeWritten((cdb.u8At(8) & 1) == 0);
      default: break;
    }
  }
  return sense::invalidOpcode();
}

void VirtualDrive::setTimeoutHalfSeconds(uint32_t t) {
  std::lock_guard<std::mutex> lock(mutex_);
  timeoutHalfSeconds_ = t;
}

uint32_t VirtualDrive::timeoutHalfSeconds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return timeoutHalfSeconds_;
}

int VirtualDrive::lock(bool exclusive) {
  std::lock_guard<std::mutex> lock(mutex_);
  (exclusive ? locks_ : unlocks_)++;
  return 1;
}

void VirtualDrive::counts(int* locks, int* unlocks) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (locks) *locks = locks_;
  if (unlocks) *unlocks = unlocks_;
}

void VirtualDrive::setValidated(bool ok) {
  std::lock_guard<std::mutex> lock(mutex_);
  validated_ = ok ? 1 : 0;
}

int VirtualDrive::validated() {
  std::lock_guard<std::mutex> lock(mutex_);
  return validated_;
}

}  // namespace vor_spti

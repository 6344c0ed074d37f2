#include "platform/vor_spti/Medium.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vor_spti {
namespace {

// From a CD session's lead-out to the next session's first track: the lead-out and the next
// lead-in, 6750 + 4500 blocks after the first session and 2250 + 4500 after later ones (Orange
// Book multisession), then the track's 150-block pregap. A drive names the track's start, past
// the pregap, as the next writable address.
constexpr int64_t kCdFirstSessionGap = 11400;
constexpr int64_t kCdLaterSessionGap = 6900;
// A closed DVD+R session ends in its closure and the next one begins with its intro, 1,024
// blocks each, both behind the last ECC block of 16 that the session's data touch.
constexpr int64_t kEccBlock = 16;
constexpr int64_t kDvdPlusSessionGap = 2048;

Sense commandSequenceError() { return Sense::of(SenseKey::IllegalRequest, 0x2C, 0x00); }
Sense mediumNotFormatted() { return Sense::of(SenseKey::NotReady, 0x30, 0x10); }

uint32_t extentOf(const TrackConfig& t) { return t.state == TrackState::Complete ? t.size : t.written; }

}  // namespace

Medium::Medium(const MediumConfig& config) : config_(config) {
  if (!config_.profile) return;
  const MediumProfile& p = *config_.profile;
  // Only a recordable disc starts from an empty image; a pressed one must bring its data.
  const bool pressed = p.method == WriteMethod::ReadOnly;
  if (!image_.open(config_.imagePath, !pressed, pressed)) return;
  const uint64_t imageBlocks = image_.size() / kUserBlockBytes;
  if (p.method == WriteMethod::ReadOnly) {
    if (config_.tracks.empty()) {
      TrackConfig t;
      t.size = t.written = static_cast<uint32_t>(imageBlocks);
      config_.tracks.push_back(t);
    }
    config_.status = DiscStatus::Complete;
    config_.lastSessionOpen = false;
    // A pressed disc is as large as what it holds.
    const TrackConfig& last = config_.tracks.back();
    config_.capacity = std::max<uint32_t>(config_.capacity, static_cast<uint32_t>(last.start + last.size));
    return;
  }
  if (config_.capacity == 0) config_.capacity = p.defaultCapacity;
  if (p.method == WriteMethod::Overwrite) {
    if (config_.formatted && config_.tracks.empty()) {
      TrackConfig t;
      t.size = config_.capacity;
      t.written = static_cast<uint32_t>(std::min<uint64_t>(imageBlocks, t.size));
      config_.tracks.push_back(t);
    }
    config_.status = config_.formatted ? DiscStatus::Complete : DiscStatus::Blank;
  } else if (config_.status != DiscStatus::Complete && !invisibleTrack() && !sao_) {
    if (config_.tracks.empty()) {
      config_.status = DiscStatus::Blank;
      appendInvisible(1, 0);
    } else if (!config_.lastSessionOpen) {
      const TrackConfig& last = config_.tracks.back();
      appendInvisible(last.session + 1, nextSessionStart(last.start + last.size));
    } else {
      const TrackConfig& last = config_.tracks.back();
      appendInvisible(last.session, last.start + last.size);
    }
  }
  // A blank disc holds nothing. Bytes that an earlier disc left in the image would stay behind
  // whatever the next recording writes, and the image would then be no copy of the disc.
  if (config_.status == DiscStatus::Blank && lastRecordedLba() < 0 && image_.size() > 0) image_.truncate(0);
}

TrackConfig* Medium::invisibleTrack() {
  if (config_.tracks.empty() || config_.tracks.back().state != TrackState::Invisible) return nullptr;
  return &config_.tracks.back();
}

const TrackConfig* Medium::trackByNumber(int number) const {
  if (number < 1 || number > static_cast<int>(config_.tracks.size())) return nullptr;
  return &config_.tracks[number - 1];
}

int Medium::trackNumberOf(const TrackConfig* t) const {
  return t ? static_cast<int>(t - config_.tracks.data()) + 1 : 0;
}

const TrackConfig* Medium::recordedTrackAt(int64_t lba) const {
  for (const auto& t : config_.tracks)
    if (lba >= t.start && lba < t.start + int64_t(extentOf(t))) return &t;
  return nullptr;
}

TrackConfig* Medium::writableTrackAt(int64_t lba) {
  for (auto& t : config_.tracks) {
    if (t.state == TrackState::Complete) continue;
    if (t.start + int64_t(t.written) == lba && t.written < t.size) return &t;
  }
  return nullptr;
}

uint64_t Medium::imageEnd() const {
  uint64_t end = 0;
  for (const auto& t : config_.tracks) {
    const uint64_t blocks = t.state == TrackState::Invisible ? t.written : t.size;
    end = std::max(end, t.imageOffset + blocks * t.blockSize);
  }
  return end;
}

int64_t Medium::nextSessionStart(int64_t end) const {
  const uint16_t n = config_.profile->number;
  if (n == profile::DvdPlusR || n == profile::DvdPlusRDl)
    return (end + kEccBlock - 1) / kEccBlock * kEccBlock + kDvdPlusSessionGap;
  if (!config_.profile->isCd()) return end;
  const bool first = config_.tracks.empty() || config_.tracks.back().session <= 1;
  return end + (first ? kCdFirstSessionGap : kCdLaterSessionGap);
}

void Medium::appendInvisible(int session, int64_t start) {
  if (start >= int64_t(config_.capacity)) return;
  TrackConfig t;
  t.session = session;
  t.start = start;
  t.size = static_cast<uint32_t>(config_.capacity - start);
  t.written = 0;
  t.state = TrackState::Invisible;
  t.imageOffset = imageEnd();
  config_.tracks.push_back(t);
}

int64_t Medium::lastRecordedLba() const {
  int64_t last = -1;
  for (const auto& t : config_.tracks) {
    const uint32_t extent = extentOf(t);
    if (extent) last = std::max(last, t.start + int64_t(extent) - 1);
  }
  return last;
}

int Medium::sessionCount() const {
  int n = 0;
  for (const auto& t : config_.tracks) n = std::max(n, t.session);
  return n;
}

int Medium::lastCompleteSession() const {
  const int n = sessionCount();
  if (config_.status == DiscStatus::Complete) return n;
  return n > 0 ? n - 1 : 0;
}

Failure Medium::readBlocks(int64_t lba, uint32_t blocks, uint8_t* out, uint32_t outSize) const {
  const TrackConfig* t = recordedTrackAt(lba);
  if (!t) return sense::lbaOutOfRange();
  if (lba + int64_t(blocks) > t->start + int64_t(extentOf(*t))) return sense::lbaOutOfRange();
  const uint64_t bytes = uint64_t(blocks) * t->blockSize;
  if (bytes > outSize) return sense::invalidFieldInCdb();
  for (const BlockRange& r : config_.unreadable)
    if (r.first < lba + int64_t(blocks) && lba <= r.last) return sense::unrecoveredRead();
  const uint64_t offset = t->imageOffset + uint64_t(lba - t->start) * t->blockSize;
  if (!image_.read(offset, out, static_cast<uint32_t>(bytes))) return sense::unrecoveredRead();
  if (!config_.readFlip.empty()) flipUserBytes(*t, lba, blocks, out);
  return std::nullopt;
}

void Medium::flipUserBytes(const TrackConfig& t, int64_t lba, uint32_t blocks, uint8_t* out) const {
  // In a whole stored sector the user data follows the sync and header, and on a mode 2 track
  // of one form the sub-header too.
  const bool wholeSector = !t.audio && t.blockSize == 2352;
  const size_t userOffset = !wholeSector ? 0 : t.mode == 2 && t.form ? 24 : 16;
  const int64_t end = lba + int64_t(blocks);
  for (const BlockRange& r : config_.readFlip) {
    for (int64_t b = std::max(lba, r.first); b < end && b <= r.last; ++b)
      out[size_t(b - lba) * t.blockSize + userOffset] ^= 0xFF;
  }
}

Failure Medium::storeBlocks(TrackConfig& t, int64_t lba, uint32_t blocks, const uint8_t* data) {
  const uint64_t offset = t.imageOffset + uint64_t(lba - t.start) * t.blockSize;
  if (!dry_ && !image_.write(offset, data, blocks * t.blockSize)) return sense::writeError();
  t.written = std::max<uint32_t>(t.written, static_cast<uint32_t>(lba - t.start) + blocks);
  return std::nullopt;
}

int64_t Medium::hostBytesFor(int64_t lba, uint32_t blocks, uint16_t defaultBytes) const {
  if (!sao_) return int64_t(blocks) * defaultBytes;
  const int64_t end = lba + blocks;
  int64_t bytes = 0, covered = 0;
  for (const auto& r : sao_->ranges) {
    const int64_t from = std::max(lba, r.start), to = std::min(end, r.end);
    if (from >= to) continue;
    bytes += (to - from) * r.hostBytes;
    covered += to - from;
  }
  return covered == blocks ? bytes : -1;
}

Failure Medium::write(int64_t lba, uint32_t blocks, const uint8_t* data, const WriteFormat& format, uint32_t* written) {
  const uint32_t blockBytes = format.blockBytes;
  *written = 0;
  const MediumProfile& p = *config_.profile;
  if (sao_) return writeSessionAtOnce(lba, blocks, data, written);
  if (p.method == WriteMethod::ReadOnly) return sense::cannotWriteMedium();
  if (p.method == WriteMethod::Overwrite) {
    if (!config_.formatted || config_.tracks.empty()) return mediumNotFormatted();
    TrackConfig& t = config_.tracks.front();
    if (lba < 0 || lba + int64_t(blocks) > int64_t(t.size)) return sense::lbaOutOfRange();
    if (blockBytes != t.blockSize) return sense::illegalModeForTrack();
    Failure f = storeBlocks(t, lba, blocks, data);
    if (!f) *written = blocks;
    return f;
  }
  if (config_.status == DiscStatus::Complete) return sense::cannotWriteMedium();
  TrackConfig* t = writableTrackAt(lba);
  if (!t) return sense::invalidWriteAddress();
  if (blocks > t->size - t->written) return sense::lbaOutOfRange();
  if (t->written == 0 && t->state == TrackState::Invisible) {
    t->blockSize = format.blockBytes;
    t->audio = format.audio;
    t->mode = format.mode;
  }
  if (blockBytes != t->blockSize || format.audio != t->audio) return sense::illegalModeForTrack();
  if (config_.status == DiscStatus::Blank) config_.status = DiscStatus::Appendable;
  config_.lastSessionOpen = true;
  Failure f = storeBlocks(*t, lba, blocks, data);
  if (!f) *written = blocks;
  return f;
}

Failure Medium::writeSessionAtOnce(int64_t lba, uint32_t blocks, const uint8_t* data, uint32_t* written) {
  SaoRun& run = *sao_;
  if (lba != run.next) return sense::invalidWriteAddress();
  if (lba + int64_t(blocks) > run.leadOut) return sense::lbaOutOfRange();
  int64_t pos = lba;
  const int64_t end = lba + blocks;
  while (pos < end) {
    auto range = std::find_if(run.ranges.begin(), run.ranges.end(),
                              [&](const CueRange& r) { return pos >= r.start && pos < r.end; });
    if (range == run.ranges.end()) return sense::invalidWriteAddress();
    int64_t chunkEnd = std::min(end, range->end);
    TrackConfig* track = nullptr;
    for (auto& t : config_.tracks) {
      if (t.state == TrackState::Reserved && pos >= t.start && pos < t.start + int64_t(t.size)) track = &t;
      else if (t.state == TrackState::Reserved && t.start > pos) chunkEnd = std::min(chunkEnd, t.start);
    }
    if (track) chunkEnd = std::min(chunkEnd, track->start + int64_t(track->size));
    const uint32_t n = static_cast<uint32_t>(chunkEnd - pos);
    // Blocks before the first track (its pregap) are not kept; the image holds tracks only,
    // and of each block only its main data.
    if (track && range->mainBytes == track->blockSize) {
      Failure f;
      if (range->hostBytes == range->mainBytes) {
        f = storeBlocks(*track, pos, n, data);
      } else {
        std::vector<uint8_t> main(size_t(n) * range->mainBytes);
        for (uint32_t i = 0; i < n; ++i)
          std::memcpy(main.data() + size_t(i) * range->mainBytes, data + size_t(i) * range->hostBytes, range->mainBytes);
        f = storeBlocks(*track, pos, n, main.data());
      }
      if (f) return f;
    } else if (track) {
      track->written = std::max<uint32_t>(track->written, static_cast<uint32_t>(chunkEnd - track->start));
    }
    data += size_t(n) * range->hostBytes;
    pos = chunkEnd;
    run.next = pos;
    *written += n;
  }
  return std::nullopt;
}

bool Medium::finishSessionAtOnce(bool finalize) {
  if (!sao_ || sao_->next < sao_->leadOut) return false;
  const int64_t leadOut = sao_->leadOut;
  sao_.reset();
  int session = 1;
  for (auto& t : config_.tracks) {
    if (t.state != TrackState::Reserved) continue;
    t.state = TrackState::Complete;
    t.written = t.size;
    session = t.session;
  }
  config_.lastSessionOpen = false;
  config_.status = finalize ? DiscStatus::Complete : DiscStatus::Appendable;
  if (!finalize) appendInvisible(session + 1, nextSessionStart(leadOut));
  return true;
}

bool Medium::dualLayer() const {
  return config_.profile->number == profile::DvdPlusRDl || config_.profile->number == profile::DvdMinusRDl;
}

uint32_t Medium::layerZeroBlocks() const {
  if (!dualLayer()) return config_.capacity;
  const uint32_t set = config_.profile->number == profile::DvdMinusRDl ? config_.layers.middleAreaStart : config_.layers.boundary;
  return set ? set : config_.capacity / 2;
}

Failure Medium::setLayerBoundary(uint32_t blocks) {
  if (blocks == 0 || blocks > config_.capacity) return sense::invalidFieldInParameters();
  // The layer-0 capacity is kept in whole ECC blocks of 16.
  config_.layers.boundary = std::min(config_.capacity, (blocks + 15) / 16 * 16);
  config_.layers.boundarySet = true;
  return std::nullopt;
}

Failure Medium::setMiddleAreaStart(uint32_t lba) {
  if (lba == 0 || lba > config_.capacity) return sense::invalidFieldInParameters();
  config_.layers.middleAreaStart = lba;
  config_.layers.middleAreaSet = true;
  return std::nullopt;
}

Failure Medium::reserveTrack(uint32_t blocks) {
  if (config_.profile->method != WriteMethod::Sequential || config_.status == DiscStatus::Complete)
    return sense::cannotWriteMedium();
  TrackConfig* inv = invisibleTrack();
  if (!inv || inv->written != 0 || sao_) return commandSequenceError();
  if (blocks == 0 || blocks > inv->size) return sense::invalidFieldInCdb();
  inv->state = TrackState::Reserved;
  inv->size = blocks;
  const int session = inv->session;
  const int64_t next = inv->start + blocks;
  if (config_.status == DiscStatus::Blank) config_.status = DiscStatus::Appendable;
  config_.lastSessionOpen = true;
  appendInvisible(session, next);
  return std::nullopt;
}

Failure Medium::closeTrack(int number) {
  if (config_.profile->method == WriteMethod::ReadOnly) return sense::cannotWriteMedium();
  if (config_.profile->method == WriteMethod::Overwrite) return std::nullopt;
  const TrackConfig* found = trackByNumber(number);
  if (!found) return sense::invalidFieldInCdb();
  TrackConfig& t = config_.tracks[number - 1];
  if (t.state == TrackState::Complete) return std::nullopt;
  if (t.state == TrackState::Invisible) {
    if (t.written == 0) return std::nullopt;
    t.state = TrackState::Complete;
    t.size = t.written;
    const int session = t.session;
    const int64_t next = t.start + t.size;
    appendInvisible(session, next);
    return std::nullopt;
  }
  t.state = TrackState::Complete;
  t.written = t.size;
  return std::nullopt;
}

void Medium::closeOpenTracks() {
  for (auto& t : config_.tracks) {
    if (t.state == TrackState::Reserved) {
      t.state = TrackState::Complete;
      t.written = t.size;
    } else if (t.state == TrackState::Invisible && t.written > 0) {
      t.state = TrackState::Complete;
      t.size = t.written;
    }
  }
  if (!config_.tracks.empty() && config_.tracks.back().state == TrackState::Invisible) config_.tracks.pop_back();
}

Failure Medium::closeSession(bool finalize) {
  const MediumProfile& p = *config_.profile;
  if (p.method == WriteMethod::ReadOnly) return sense::cannotWriteMedium();
  if (p.method == WriteMethod::Overwrite) return std::nullopt;
  if (!config_.lastSessionOpen) {
    if (config_.status == DiscStatus::Appendable && finalize) {
      closeOpenTracks();
      config_.status = DiscStatus::Complete;
      return std::nullopt;
    }
    return commandSequenceError();
  }
  sao_.reset();
  closeOpenTracks();
  config_.lastSessionOpen = false;
  if (config_.tracks.empty()) {
    config_.status = DiscStatus::Blank;
    appendInvisible(1, 0);
    return std::nullopt;
  }
  const TrackConfig last = config_.tracks.back();
  config_.status = finalize ? DiscStatus::Complete : DiscStatus::Appendable;
  if (!finalize) {
    appendInvisible(last.session + 1, nextSessionStart(last.start + last.size));
    if (!invisibleTrack()) config_.status = DiscStatus::Complete;
  }
  return std::nullopt;
}

Failure Medium::blankable() {
  const uint16_t n = config_.profile->number;
  if (n == profile::DvdRwOverwrite) config_.profile = MediumProfile::byNumber(profile::DvdRwSequential);
  else if (n != profile::CdRw && n != profile::DvdRwSequential) return sense::incompatibleMedium();
  return std::nullopt;
}

void Medium::beginTestWrite() {
  if (!dry_) dry_ = DryRun{config_, sao_};
}

void Medium::endTestWrite() {
  if (!dry_) return;
  config_ = std::move(dry_->config);
  sao_ = std::move(dry_->sao);
  dry_.reset();
}

bool Medium::reservedTracksFilled() const {
  if (sao_) return false;
  bool reserved = false;
  for (const auto& t : config_.tracks) {
    if (t.state == TrackState::Reserved && t.written < t.size) return false;
    if (t.state == TrackState::Invisible && t.written > 0) return false;
    reserved = reserved || t.state == TrackState::Reserved;
  }
  return reserved;
}

Failure Medium::blank() {
  if (Failure f = blankable()) return f;
  // An erase is no part of a test write: it acts on the disc as it was.
  endTestWrite();
  sao_.reset();
  config_.tracks.clear();
  config_.status = DiscStatus::Blank;
  config_.lastSessionOpen = false;
  config_.formatted = false;
  if (!image_.truncate(0)) return sense::writeError();
  appendInvisible(1, 0);
  return std::nullopt;
}

Failure Medium::blankLastSession() {
  if (Failure f = blankable()) return f;
  endTestWrite();
  sao_.reset();
  if (invisibleTrack()) config_.tracks.pop_back();
  int last = 0;
  for (const auto& t : config_.tracks)
    if (extentOf(t) > 0) last = std::max(last, t.session);
  std::erase_if(config_.tracks, [last](const TrackConfig& t) { return t.session >= last; });
  if (config_.tracks.empty()) return blank();
  if (!image_.truncate(imageEnd())) return sense::writeError();
  const TrackConfig before = config_.tracks.back();
  config_.status = DiscStatus::Appendable;
  config_.lastSessionOpen = false;
  appendInvisible(before.session + 1, nextSessionStart(before.start + before.size));
  if (!invisibleTrack()) config_.status = DiscStatus::Complete;
  return std::nullopt;
}

Failure Medium::blankTrack(uint32_t number) {
  if (Failure f = blankable()) return f;
  endTestWrite();
  const size_t recorded = config_.tracks.size() - (invisibleTrack() ? 1 : 0);
  // Only the end of the recorded area can be blanked on a sequential disc.
  if (number < 1 || number != recorded || extentOf(config_.tracks[recorded - 1]) == 0) return sense::invalidFieldInCdb();
  const TrackConfig gone = config_.tracks[recorded - 1];
  if (recorded == 1 || config_.tracks[recorded - 2].session != gone.session) return blankLastSession();
  sao_.reset();
  config_.tracks.resize(recorded - 1);
  if (!image_.truncate(imageEnd())) return sense::writeError();
  config_.status = DiscStatus::Appendable;
  config_.lastSessionOpen = true;
  appendInvisible(gone.session, gone.start);
  return std::nullopt;
}

Failure Medium::format(uint8_t formatType, uint32_t blocks) {
  const uint16_t n = config_.profile->number;
  // The format types each medium takes (MMC-6 6.5.4).
  static const struct {
    uint16_t profile;
    std::initializer_list<uint8_t> types;
  } kFormats[] = {
      {profile::DvdPlusRw, {0x26}},
      {profile::DvdRwSequential, {0x00, 0x10, 0x15}},
      {profile::DvdRwOverwrite, {0x00, 0x10, 0x13, 0x15}},
      {profile::DvdRam, {0x00, 0x01}},
      {profile::BdRe, {0x00, 0x30, 0x31}},
      {profile::BdR, {0x32}},
      {profile::CdRw, {0x00, 0x10}},
  };
  bool known = false, allowed = false;
  for (const auto& f : kFormats) {
    if (f.profile != n) continue;
    known = true;
    allowed = std::find(f.types.begin(), f.types.end(), formatType) != f.types.end();
  }
  if (!known) return sense::incompatibleMedium();
  if (!allowed) return sense::invalidFieldInParameters();
  if (n == profile::BdR) return std::nullopt;  // spare areas only; the disc stays sequential
  endTestWrite();
  sao_.reset();
  const uint32_t size = blocks && blocks < config_.capacity ? blocks : config_.capacity;
  if (formatType == 0x13 && config_.formatted && !config_.tracks.empty()) {
    config_.tracks.front().size = std::max(config_.tracks.front().size, size);
    return std::nullopt;
  }
  if (n == profile::DvdRwSequential) config_.profile = MediumProfile::byNumber(profile::DvdRwOverwrite);
  if (n == profile::CdRw) {
    // A formatted CD-RW is written in fixed packets like an overwrite disc; here it becomes blank.
    return blank();
  }
  if (!image_.truncate(0)) return sense::writeError();
  TrackConfig t;
  t.size = size;
  config_.tracks.assign(1, t);
  config_.formatted = true;
  config_.status = DiscStatus::Complete;
  config_.lastSessionOpen = false;
  return std::nullopt;
}

Failure Medium::applyCueSheet(const CueSheet& cue) {
  if (!config_.profile->isCd() || config_.profile->method != WriteMethod::Sequential) return sense::incompatibleMedium();
  TrackConfig* inv = invisibleTrack();
  if (!inv || inv->written != 0 || sao_ || config_.status == DiscStatus::Complete) return commandSequenceError();
  for (const auto& t : config_.tracks)
    if (t.state == TrackState::Reserved) return commandSequenceError();
  const int session = inv->session;
  const int64_t areaStart = inv->start;
  const uint64_t imageOffset = inv->imageOffset;

  std::vector<CueEntry> entries;
  for (const auto& e : cue.entries())
    if (e.tno != 0) entries.push_back(e);
  if (entries.size() < 2) return sense::invalidFieldInParameters();
  SaoRun run;
  run.next = entries.front().lba;
  run.leadOut = entries.back().lba;
  // The pregap of the session's first track sits in the 150 blocks before its area.
  if (run.next < areaStart - 150 || run.leadOut > int64_t(config_.capacity)) return sense::invalidFieldInParameters();
  std::vector<TrackConfig> tracks;
  uint64_t offset = imageOffset;
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    const CueEntry& e = entries[i];
    const CueSheet::BlockFormat form = *CueSheet::formatOf(e.dataForm);
    run.ranges.push_back({e.lba, entries[i + 1].lba, form.hostBytes, form.mainBytes});
    if (e.index != 1) continue;
    if (form.mainBytes <= 0 || e.lba < areaStart) return sense::invalidFieldInParameters();
    TrackConfig t;
    t.session = session;
    t.start = e.lba;
    t.state = TrackState::Reserved;
    t.audio = form.audio;
    t.mode = form.mode;
    t.blockSize = static_cast<uint16_t>(form.mainBytes);
    tracks.push_back(t);
  }
  if (tracks.empty()) return sense::invalidFieldInParameters();
  for (size_t i = 0; i < tracks.size(); ++i) {
    const int64_t end = i + 1 < tracks.size() ? tracks[i + 1].start : run.leadOut;
    if (end <= tracks[i].start) return sense::invalidFieldInParameters();
    tracks[i].size = static_cast<uint32_t>(end - tracks[i].start);
    tracks[i].imageOffset = offset;
    offset += uint64_t(tracks[i].size) * tracks[i].blockSize;
  }
  config_.tracks.pop_back();
  config_.tracks.insert(config_.tracks.end(), tracks.begin(), tracks.end());
  config_.status = DiscStatus::Appendable;
  config_.lastSessionOpen = true;
  sao_ = std::move(run);
  return std::nullopt;
}

}  // namespace vor_spti

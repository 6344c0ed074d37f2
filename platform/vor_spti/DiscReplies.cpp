#include "platform/vor_spti/DiscReplies.h"

#include <algorithm>

#include "platform/vor_spti/ReplyBuilder.h"

namespace vor_spti {
namespace {

constexpr size_t kDiscInformationBytes = 34;
constexpr size_t kTrackInformationBytes = 40;
constexpr uint32_t kDvdFirstPhysicalSector = 0x030000;
constexpr size_t kPhysicalFormatBytes = 2048;
constexpr uint8_t kLeadOutTrack = 0xAA;

uint32_t extentOf(const TrackConfig& t) { return t.state == TrackState::Complete ? t.size : t.written; }

uint8_t adrControl(const TrackConfig& t) { return t.audio ? 0x10 : 0x14; }

void msfField(ReplyBuilder& b, size_t at, int64_t lba) {
  uint8_t m[3];
  DiscReplies::msf(lba, m);
  b.u8(at, 0);
  b.u8(at + 1, m[0]);
  b.u8(at + 2, m[1]);
  b.u8(at + 3, m[2]);
}

// Complete tracks make up the table of contents.
std::vector<const TrackConfig*> tocTracks(const Medium& m) {
  std::vector<const TrackConfig*> out;
  for (const auto& t : m.tracks())
    if (t.state == TrackState::Complete) out.push_back(&t);
  return out;
}

uint8_t dvdBookType(uint16_t p) {
  switch (p) {
    case profile::DvdRam: return 1;
    case profile::DvdR:
    case profile::DvdMinusRDl: return 2;
    case profile::DvdRwOverwrite:
    case profile::DvdRwSequential: return 3;
    case profile::DvdPlusRw: return 9;
    case profile::DvdPlusR: return 10;
    case profile::DvdPlusRDl: return 14;
    default: return 0;
  }
}

}  // namespace

void DiscReplies::msf(int64_t lba, uint8_t* out) {
  int64_t a = lba + 150;
  if (a < 0) a += 450000;
  out[0] = static_cast<uint8_t>(a / 75 / 60);
  out[1] = static_cast<uint8_t>(a / 75 % 60);
  out[2] = static_cast<uint8_t>(a % 75);
}

// MMC-6 6.22 READ DISC INFORMATION, standard disc information block
std::vector<uint8_t> DiscReplies::discInformation(const Medium& m) {
  ReplyBuilder b(kDiscInformationBytes);
  const MediumProfile& p = *m.profile();
  b.u16(0, kDiscInformationBytes - 2);
  uint8_t sessionState = 0;
  if (m.status() == DiscStatus::Complete) sessionState = 3;
  else if (m.lastSessionOpen()) sessionState = 1;
  b.u8(2, uint8_t((p.erasable ? 0x10 : 0) | sessionState << 2 | uint8_t(m.status())));
  const int sessions = std::max(1, m.sessionCount());
  int firstInLast = 0, lastInLast = 0;
  for (size_t i = 0; i < m.tracks().size(); ++i) {
    if (m.tracks()[i].session != sessions) continue;
    if (!firstInLast) firstInLast = int(i) + 1;
    lastInLast = int(i) + 1;
  }
  if (!firstInLast) firstInLast = lastInLast = int(m.tracks().size()) + 1;
  b.u8(3, 1);
  b.u8(4, uint8_t(sessions));
  b.u8(5, uint8_t(firstInLast));
  b.u8(6, uint8_t(lastInLast));
  const bool bgFormatted = p.method == WriteMethod::Overwrite && m.formatted() &&
                           (p.number == profile::DvdPlusRw || p.number == profile::BdRe);
  b.u8(7, uint8_t(0x20 | (bgFormatted ? 0x03 : 0x00)));  // unrestricted use
  b.u8(8, 0x00);
  b.u8(9, uint8_t(sessions >> 8));
  b.u8(10, uint8_t(firstInLast >> 8));
  b.u8(11, uint8_t(lastInLast >> 8));
  if (m.status() == DiscStatus::Complete) {
    b.u32(16, 0xFFFFFFFF);
    b.u32(20, 0xFFFFFFFF);
  } else {
    int64_t next = 0;
    for (const auto& t : m.tracks())
      if (t.state == TrackState::Invisible) next = t.start;
    if (p.isCd()) {
      msfField(b, 16, next - 4500 - 150);
      msfField(b, 20, int64_t(m.capacity()));
    } else {
      b.u32(16, static_cast<uint32_t>(next));
      b.u32(20, m.capacity());
    }
  }
  return b.take();
}

// MMC-6 6.27 READ TRACK INFORMATION, track information block
std::optional<std::vector<uint8_t>> DiscReplies::trackInformation(const Medium& m, TrackAddress type, uint32_t address) {
  const auto& tracks = m.tracks();
  const TrackConfig* t = nullptr;
  if (type == TrackAddress::TrackNumber) {
    if (address == 0xFF) {
      for (const auto& x : tracks)
        if (x.state == TrackState::Invisible) t = &x;
      if (!t && !tracks.empty()) t = &tracks.back();
    } else {
      t = m.trackByNumber(static_cast<int>(address));
    }
  } else if (type == TrackAddress::Lba) {
    const int64_t lba = static_cast<int32_t>(address);
    for (const auto& x : tracks)
      if (lba >= x.start && lba < x.start + int64_t(x.size)) t = &x;
  } else {
    for (const auto& x : tracks)
      if (x.session == int(address)) { t = &x; break; }
  }
  const MediumProfile& p = *m.profile();
  // MMC-6 6.27 READ TRACK INFORMATION on a DVD+RW that was never formatted: its one track,
  // blank, as large as the disc can be formatted, and no next writable address.
  if (!t && tracks.empty() && p.number == profile::DvdPlusRw && !m.formatted()) {
    const bool first = type == TrackAddress::Lba ? address == 0
                                                 : address == 1 || (type == TrackAddress::TrackNumber && address == 0xFF);
    if (!first) return std::nullopt;
    ReplyBuilder b(kTrackInformationBytes);
    b.u16(0, kTrackInformationBytes - 2);
    b.u8(2, 1);
    b.u8(3, 1);
    b.u8(5, 0x04);
    b.u8(6, 0x40 | 0x01);
    b.u32(16, m.capacity());
    b.u32(20, 16);
    b.u32(24, m.capacity());
    return b.take();
  }
  if (!t) return std::nullopt;
  const int number = m.trackNumberOf(t);
  const bool open = t->state != TrackState::Complete;
  const bool overwrite = p.method == WriteMethod::Overwrite;
  const bool incremental = !p.isCd() && p.method == WriteMethod::Sequential;
  ReplyBuilder b(kTrackInformationBytes);
  b.u16(0, kTrackInformationBytes - 2);
  b.u8(2, uint8_t(number));
  b.u8(3, uint8_t(t->session));
  b.u8(5, t->audio ? 0x00 : (incremental ? 0x05 : 0x04));
  // Data Mode: 1 for mode-1 tracks, 2 for mode-2 (XA) tracks.
  uint8_t flags = t->audio ? 0x00 : (t->mode == 2 ? 0x02 : 0x01);
  if (t->state == TrackState::Reserved) flags |= 0x80;
  if (open && t->written == 0) flags |= 0x40;
  if (incremental) flags |= 0x20;
  b.u8(6, flags);
  const bool nwaValid = (open && t->written < t->size) || overwrite;
  b.u8(7, uint8_t((extentOf(*t) ? 0x02 : 0) | (nwaValid ? 0x01 : 0)));
  b.u32(8, static_cast<uint32_t>(t->start));
  // On overwrite media the next writable address follows the highest block written.
  if (nwaValid) b.u32(12, static_cast<uint32_t>(t->start + t->written));
  b.u32(16, (open || overwrite) ? t->size - t->written : 0);
  b.u32(20, p.isCd() ? 0 : (p.family == MediumFamily::Bd ? 32 : 16));
  b.u32(24, t->size);
  if (extentOf(*t)) b.u32(28, static_cast<uint32_t>(t->start + extentOf(*t) - 1));
  b.u8(32, uint8_t(number >> 8));
  b.u8(33, uint8_t(t->session >> 8));
  return b.take();
}

// MMC-6 6.26 READ TOC/PMA/ATIP formats 0000b, 0001b, 0010b, 0101b
std::optional<std::vector<uint8_t>> DiscReplies::toc(const Medium& m, uint8_t format, bool msfAddresses, uint8_t start) {
  const auto tracks = tocTracks(m);
  if (tracks.empty()) return std::nullopt;
  auto number = [&](const TrackConfig* t) { return m.trackNumberOf(t); };
  auto address = [&](ReplyBuilder& b, size_t at, int64_t lba) {
    if (msfAddresses) msfField(b, at, lba);
    else b.u32(at, static_cast<uint32_t>(lba));
  };
  const TrackConfig* last = tracks.back();
  const int64_t leadOut = last->start + last->size;
  ReplyBuilder b(4);
  switch (format) {
    case 0: {
      if (start > number(last) && start != kLeadOutTrack) return std::nullopt;
      b.u8(2, uint8_t(number(tracks.front())));
      b.u8(3, uint8_t(number(last)));
      for (const TrackConfig* t : tracks) {
        if (number(t) < start) continue;
        const size_t at = b.size();
        b.u8(at + 1, adrControl(*t));
        b.u8(at + 2, uint8_t(number(t)));
        address(b, at + 4, t->start);
      }
      const size_t at = b.size();
      b.u8(at + 1, adrControl(*last));
      b.u8(at + 2, kLeadOutTrack);
      address(b, at + 4, leadOut);
      break;
    }
    case 1: {
      const int lastSession = last->session;
      const TrackConfig* first = nullptr;
      for (const TrackConfig* t : tracks)
        if (t->session == lastSession && !first) first = t;
      b.u8(2, 1);
      b.u8(3, uint8_t(lastSession));
      b.u8(5, adrControl(*first));
      b.u8(6, uint8_t(number(first)));
      address(b, 8, first->start);
      break;
    }
    case 2: {
      if (!m.profile()->isCd()) return std::nullopt;
      const int lastSession = last->session;
      b.u8(2, 1);
      b.u8(3, uint8_t(lastSession));
      auto entry = [&](int session, uint8_t ctl, uint8_t point, int64_t plba, uint8_t pmin, bool useMsf) {
        const size_t at = b.size();
        b.u8(at, uint8_t(session));
        b.u8(at + 1, ctl);
        b.u8(at + 3, point);
        if (useMsf) {
          uint8_t x[3];
          msf(plba, x);
          b.u8(at + 8, x[0]);
          b.u8(at + 9, x[1]);
          b.u8(at + 10, x[2]);
        } else {
          b.u8(at + 8, pmin);
          b.u8(at + 10, 0);
        }
      };
      for (int s = 1; s <= lastSession; ++s) {
        std::vector<const TrackConfig*> in;
        for (const TrackConfig* t : tracks)
          if (t->session == s) in.push_back(t);
        if (in.empty()) continue;
        const uint8_t ctl = adrControl(*in.front());
        entry(s, ctl, 0xA0, 0, uint8_t(number(in.front())), false);
        entry(s, ctl, 0xA1, 0, uint8_t(number(in.back())), false);
        entry(s, ctl, 0xA2, in.back()->start + in.back()->size, 0, true);
        for (const TrackConfig* t : in) entry(s, adrControl(*t), uint8_t(number(t)), t->start, 0, true);
      }
      break;
    }
    case 5: {  // CD-TEXT: the medium's packs behind the header, as many as the length field holds
      const auto& packs = m.cdTextPacks();
      const size_t count = std::min(packs.size() / 18, size_t(0xFFFF - 2) / 18);
      b.bytes(4, packs.data(), count * 18);
      break;
    }
    default:
      return std::nullopt;
  }
  b.u16(0, static_cast<uint32_t>(b.size() - 2));
  return b.take();
}

// MMC-6 6.23 READ CAPACITY
std::vector<uint8_t> DiscReplies::capacity(const Medium& m) {
  ReplyBuilder b(8);
  b.u32(0, static_cast<uint32_t>(std::max<int64_t>(0, m.lastRecordedLba())));
  b.u32(4, Medium::kUserBlockBytes);
  return b.take();
}

// MMC-6 6.24 READ FORMAT CAPACITIES
std::vector<uint8_t> DiscReplies::formatCapacities(const Medium& m) {
  ReplyBuilder b(4);
  const MediumProfile& p = *m.profile();
  const uint32_t cap = m.capacity();
  auto descriptor = [&](uint32_t blocks, uint8_t typeByte, uint32_t parameter) {
    const size_t at = b.size();
    b.u32(at, blocks);
    b.u8(at + 4, typeByte);
    b.u24(at + 5, parameter);
  };
  const bool formatted = p.method == WriteMethod::Overwrite ? m.formatted() : m.status() != DiscStatus::Blank;
  descriptor(formatted && !m.tracks().empty() ? m.tracks().front().size : cap, formatted ? 0x02 : 0x01, 2048);
  switch (p.number) {
    case profile::DvdPlusRw: descriptor(cap, 0x26 << 2, 0); break;
    case profile::DvdRwSequential:
    case profile::DvdRwOverwrite:
      descriptor(cap, 0x00 << 2, 16);
      descriptor(cap, 0x10 << 2, 16);
      descriptor(cap, 0x15 << 2, 16);
      break;
    case profile::DvdRam: descriptor(cap, 0x00 << 2, 2048); break;
    case profile::BdRe:
      descriptor(cap, 0x00 << 2, 0);
      descriptor(cap, 0x30 << 2, 0);
      descriptor(cap, 0x31 << 2, 0);
      break;
    case profile::BdR: descriptor(cap, 0x32 << 2, 0); break;
    case profile::CdRw: descriptor(cap, 0x00 << 2, 2048); break;
    default: break;
  }
  b.u8(3, static_cast<uint8_t>(b.size() - 4));
  return b.take();
}

// MMC-6 6.25 READ DISC STRUCTURE
std::optional<std::vector<uint8_t>> DiscReplies::discStructure(const Medium& m, uint8_t mediaType, uint8_t format) {
  const MediumProfile& p = *m.profile();
  const uint32_t cap = m.capacity();
  ReplyBuilder b(4);
  if (mediaType == 1) {
    if (p.family != MediumFamily::Bd || (format != 0x00 && format != 0x03)) return std::nullopt;
    if (format == 0x03) {
      // BD burst cutting area: 64 bytes, the scenario's or else 01h to 40h so that every byte
      // shows its place.
      b.resize(4 + 64);
      if (m.bca().empty())
        for (uint32_t i = 0; i < 64; ++i) b.u8(4 + i, static_cast<uint8_t>(i + 1));
      else
        b.bytes(4, m.bca().data(), m.bca().size());
      b.u16(0, static_cast<uint32_t>(b.size() - 2));
      return b.take();
    }
    // BD disc information: one 112-byte DI unit.
    b.resize(4 + 112);
    b.text(4, "DI", 2);
    b.u8(6, 0x01);
    b.u8(7, 0x01);
    b.text(12, p.number == profile::BdRom ? "BDO" : p.number == profile::BdR ? "BDR" : "BDW", 3);
    b.u32(4 + 16, cap);
    // Unit bytes 100-105 the disc manufacturer, 106-108 the media type.
    if (!m.manufacturer().empty()) b.text(4 + 100, m.manufacturer().c_str(), 6);
    if (!m.mediaTypeId().empty()) b.text(4 + 106, m.mediaTypeId().c_str(), 3);
  } else {
    if (p.family != MediumFamily::Dvd) return std::nullopt;
    const bool dualLayer = m.dualLayer();
    const uint32_t boundary = m.layerZeroBlocks();
    switch (format) {
      case 0x00: {  // physical format information
        b.resize(4 + kPhysicalFormatBytes);
        b.u8(4, uint8_t(dvdBookType(p.number) << 4 | 0x01));
        b.u8(5, 0x02);
        uint8_t layerType = p.method == WriteMethod::ReadOnly ? 0x01 : (p.erasable ? 0x04 : 0x02);
        b.u8(6, uint8_t((dualLayer ? 0x20 : 0x00) | layerType));
        b.u8(7, 0x10);
        b.u32(8, kDvdFirstPhysicalSector);
        b.u32(12, kDvdFirstPhysicalSector + cap - 1);
        b.u32(16, dualLayer ? kDvdFirstPhysicalSector + boundary - 1 : 0);
        break;
      }
      case 0x03:  // BCA: the scenario's bytes, else none recorded
        b.resize(4 + 64);
        b.bytes(4, m.bca().data(), m.bca().size());
        break;
      case 0x0E: {  // pre-recorded information in the lead-in: five 8-byte fields
        b.resize(4 + 40);
        b.u8(4, 0x01);  // field 1: application code, disc physical code, last recordable address
        b.u24(4 + 4, kDvdFirstPhysicalSector + cap - 1);
        b.u8(12, 0x02);  // field 2: OPC parameters
        b.u8(20, 0x03);  // fields 3 and 4: the manufacturer, six characters each
        const std::string maker = m.manufacturer().empty() ? "EMUDISC00001" : m.manufacturer();
        b.text(21, maker.c_str(), 6);
        b.u8(28, 0x04);
        if (maker.size() > 6) b.text(29, maker.c_str() + 6, 6);
        b.u8(36, 0x05);
        break;
      }
      case 0x11: {  // ADIP information
        b.resize(4 + 256);
        b.u8(4, uint8_t(dvdBookType(p.number) << 4 | 0x01));
        b.u8(5, 0x02);
        b.u32(8, kDvdFirstPhysicalSector);
        b.u32(12, kDvdFirstPhysicalSector + cap - 1);
        // ADIP bytes 19-26 the disc manufacturer, 27-29 the media type.
        b.text(23, m.manufacturer().empty() ? "EMUDISC" : m.manufacturer().c_str(), 8);
        b.text(31, m.mediaTypeId().empty() ? "R01" : m.mediaTypeId().c_str(), 3);
        b.u8(34, 0x01);
        b.u8(36, 23);  // 1x and 2x reference speeds
        b.u8(37, 46);
        break;
      }
      case 0x20: {  // layer boundary information: Init Status, the layer-0 capacity
        const uint32_t l0 = p.number == profile::DvdMinusRDl ? cap / 2 : boundary;
        b.resize(4 + 8);
        b.u8(4, m.layers().boundarySet ? 0x80 : 0x00);
        b.u32(8, m.layers().boundary ? m.layers().boundary : l0);
        break;
      }
      case 0x21: {  // shifted middle area start address: Init Status, the address
        const bool minusDl = p.number == profile::DvdMinusRDl;
        b.resize(4 + 8);
        b.u8(4, m.layers().middleAreaSet ? 0x80 : 0x00);
        b.u32(8, m.layers().middleAreaStart ? m.layers().middleAreaStart : (minusDl ? cap / 2 : 0));
        break;
      }
      default:
        return std::nullopt;
    }
  }
  b.u16(0, static_cast<uint32_t>(b.size() - 2));
  return b.take();
}

}  // namespace vor_spti

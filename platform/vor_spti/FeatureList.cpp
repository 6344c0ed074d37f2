#include "platform/vor_spti/FeatureList.h"

#include <algorithm>
#include <initializer_list>

#include "platform/vor_spti/MediumProfile.h"
#include "platform/vor_spti/ReplyBuilder.h"

namespace vor_spti {
namespace {

using namespace profile;

// Which profiles each feature belongs to (MMC-6 5.3); an empty list: every drive, always current.
struct FeatureRule {
  uint16_t code;
  uint8_t additionalLength;
  std::initializer_list<uint16_t> profiles;
};

const FeatureRule kRules[] = {
    {0x0001, 8, {}},  // Core
    {0x0002, 4, {}},  // Morphing
    {0x0003, 4, {}},  // Removable Medium
    {0x0010, 8, {CdRom, CdR, CdRw, DvdRom, DvdR, DvdMinusRDl, DvdRam, DvdRwOverwrite, DvdRwSequential, DvdPlusRw, DvdPlusR, DvdPlusRDl, BdRom, BdR, BdRe}},
    {0x001D, 0, {CdRom, CdR, CdRw}},  // Multi-Read
    {0x001E, 4, {CdRom, CdR, CdRw}},  // CD Read
    {0x001F, 4, {DvdRom, DvdR, DvdMinusRDl, DvdRam, DvdRwOverwrite, DvdRwSequential, DvdPlusRw, DvdPlusR, DvdPlusRDl}},
    {0x0020, 12, {DvdRam, DvdPlusRw, BdRe}},                         // Random Writable
    {0x0021, 8, {CdR, CdRw, DvdR, DvdMinusRDl, DvdRwSequential}},    // Incremental Streaming Writable
    {0x0023, 4, {CdRw, DvdRam, DvdRwOverwrite, DvdRwSequential, DvdPlusRw, BdR, BdRe}},  // Formattable
    {0x0024, 4, {DvdRam, BdRe}},                                     // Hardware Defect Management
    {0x0025, 8, {BdR}},                                              // Write Once
    {0x0026, 0, {DvdRwOverwrite}},                                   // Restricted Overwrite
    {0x0027, 4, {CdRw}},                                             // CD-RW CAV Write
    {0x002A, 4, {DvdPlusRw}},                                        // DVD+RW
    {0x002B, 4, {DvdPlusR}},                                         // DVD+R
    {0x002C, 4, {DvdRwOverwrite, DvdRwSequential}},                  // Rigid Restricted Overwrite
    {0x002D, 4, {CdR, CdRw}},                                        // CD Track at Once
    {0x002E, 4, {CdR, CdRw}},                                        // CD Mastering
    {0x002F, 4, {DvdR, DvdMinusRDl, DvdRwSequential, DvdRwOverwrite}},  // DVD-R/-RW Write
    {0x0037, 4, {CdRw}},                                             // CD-RW Media Write Support
    {0x003B, 4, {DvdPlusRDl}},                                       // DVD+R Dual Layer
    {0x0040, 28, {BdRom, BdR, BdRe}},                                // BD Read
    {0x0041, 36, {BdR, BdRe}},                                       // BD Write
    {0x0100, 0, {}},                                                 // Power Management
    {0x0103, 4, {CdRom, CdR, CdRw}},                                 // CD External Audio Play
    {0x0105, 4, {}},                                                 // Timeout
    {0x0107, 4, {}},                                                 // Real Time Streaming
    {0x0108, 8, {}},                                                 // Drive Serial Number
};

const FeatureRule* ruleFor(uint16_t code) {
  for (const auto& r : kRules)
    if (r.code == code) return &r;
  return nullptr;
}

bool listed(std::initializer_list<uint16_t> list, uint16_t p) {
  return std::find(list.begin(), list.end(), p) != list.end();
}

// The feature-specific bytes this drive reports (offsets from the descriptor's byte 4).
// dualLayerMinusR: the drive writes dual-layer DVD-R sequentially (RDL of feature 2Fh); lastLba:
// the formatted medium's last block.
void fillFeatureData(uint16_t code, uint16_t current, bool dualLayerMinusR, uint32_t lastLba,
                     std::vector<uint8_t>& d) {
  ReplyBuilder b(d.size());
  switch (code) {
    case 0x0001: b.u32(0, 2); b.u8(4, 0x01); break;       // ATAPI, DBE
    case 0x0002: b.u8(0, 0x02); break;                    // OCEvent
    case 0x0003: b.u8(0, 0x29); break;                    // tray, eject, lock
    case 0x0010: b.u32(0, 2048); b.u16(4, (current >= DvdRom) ? (current >= BdRom ? 32 : 16) : 1); break;
    case 0x001E: b.u8(0, 0x03); break;                    // C2 flags, CD-Text
    case 0x0020: b.u32(0, lastLba); b.u32(4, 2048); b.u16(8, current >= BdRom ? 32 : 16); break;
    case 0x0021: b.u16(0, 0x0001 | 0x0100); b.u8(2, 0x01); b.u8(3, 1); b.u8(4, current >= DvdRom ? 16 : 7); break;
    case 0x002A: b.u8(0, 0x01); b.u8(1, 0x01); break;
    case 0x002B: b.u8(0, 0x01); break;
    case 0x002C: b.u8(0, 0x0F); break;
    case 0x002D: b.u8(0, 0x46); b.u16(2, 0x0101); break; // BUF, test write, CD-RW
    case 0x002E: b.u8(0, 0x6E); b.u24(1, 1600); break;   // BUF, SAO, raw, test write, CD-RW; cue sheet
    case 0x002F: b.u8(0, uint8_t(0x46 | (dualLayerMinusR ? 0x08 : 0))); break;  // BUF, RDL, test write, DVD-RW
    case 0x0037: b.u8(1, 0x03); break;
    case 0x003B: b.u8(0, 0x01); break;
    case 0x0105: b.u8(0, 0x01); b.u16(2, 512); break;
    case 0x0107: b.u8(0, 0x1F); break;
    case 0x0108: b.text(0, "VS000001", 8); break;
    default: break;
  }
  b.resize(d.size());
  d = b.take();
}

}  // namespace

FeatureList::FeatureList(std::vector<uint16_t> supportedProfiles, std::vector<uint16_t> offeredFeatures)
    : profiles_(std::move(supportedProfiles)), features_(std::move(offeredFeatures)) {
  std::sort(profiles_.begin(), profiles_.end(), std::greater<uint16_t>());
  profiles_.erase(std::unique(profiles_.begin(), profiles_.end()), profiles_.end());
  if (features_.empty()) {
    features_.push_back(0x0000);
    for (const auto& r : kRules) {
      bool any = r.profiles.size() == 0;
      for (uint16_t p : profiles_) any = any || listed(r.profiles, p);
      if (any) features_.push_back(r.code);
    }
  }
  std::sort(features_.begin(), features_.end());
  features_.erase(std::unique(features_.begin(), features_.end()), features_.end());
}

bool FeatureList::offers(uint16_t code) const {
  return std::binary_search(features_.begin(), features_.end(), code);
}

bool FeatureList::describe(uint16_t code, uint16_t currentProfile, uint32_t lastLba, Descriptor* out) const {
  if (!offers(code)) return false;
  out->code = code;
  if (code == 0x0000) {
    out->current = true;
    ReplyBuilder b;
    for (size_t i = 0; i < profiles_.size(); ++i) {
      b.u16(i * 4, profiles_[i]);
      b.u8(i * 4 + 2, profiles_[i] == currentProfile ? 1 : 0);
      b.u8(i * 4 + 3, 0);
    }
    out->data = b.take();
    return true;
  }
  const FeatureRule* rule = ruleFor(code);
  out->data.assign(rule ? rule->additionalLength : 4, 0);
  out->current = !rule || rule->profiles.size() == 0 || (currentProfile && listed(rule->profiles, currentProfile));
  const bool dualLayerMinusR = std::find(profiles_.begin(), profiles_.end(), DvdMinusRDl) != profiles_.end();
  fillFeatureData(code, currentProfile, dualLayerMinusR, lastLba, out->data);
  return true;
}

std::vector<uint8_t> FeatureList::reply(ConfigurationRequest rt, uint16_t startingFeature, uint16_t currentProfile,
                                        uint32_t lastLba) const {
  ReplyBuilder b(8);
  b.u16(6, currentProfile);
  auto append = [&](const Descriptor& d) {
    const size_t at = b.size();
    b.u16(at, d.code);
    // version 0, persistent for features that are always current, current bit
    b.u8(at + 2, uint8_t((d.current ? 0x01 : 0) | (d.code <= 0x0003 ? 0x02 : 0)));
    b.u8(at + 3, static_cast<uint8_t>(d.data.size()));
    b.bytes(at + 4, d.data.data(), d.data.size());
  };
  Descriptor d;
  if (rt == ConfigurationRequest::One) {
    if (describe(startingFeature, currentProfile, lastLba, &d)) append(d);
  } else {
    for (uint16_t code : features_) {
      if (code < startingFeature || !describe(code, currentProfile, lastLba, &d)) continue;
      if (rt == ConfigurationRequest::Current && !d.current) continue;
      append(d);
    }
  }
  b.u32(0, static_cast<uint32_t>(b.size() - 4));
  return b.take();
}

}  // namespace vor_spti

#include "platform/vor_spti/ModePages.h"

#include <algorithm>
#include <initializer_list>

#include "platform/vor_spti/ReplyBuilder.h"
#include "platform/vor_spti/VendorCommandSet.h"

namespace vor_spti {
namespace {

constexpr size_t kModeHeaderBytes = 8;
constexpr size_t kBlockDescriptorBytes = 8;
constexpr size_t kMaxPageBytes = 255 + 2;

// A page from the scenario must carry its own code, a length that fits, and the fields this
// drive reads from it.
bool usablePage(const std::vector<uint8_t>& p, uint8_t code, size_t minimum) {
  return p.size() >= minimum && (p[0] & 0x3F) == code && size_t(p[1]) + 2 == p.size();
}

constexpr size_t kMinWriteParametersBytes = 16;

bool listsAny(const std::vector<uint16_t>& profiles, std::initializer_list<uint16_t> wanted) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&](uint16_t p) { return std::find(profiles.begin(), profiles.end(), p) != profiles.end(); });
}

// MMC-6 7.4 byte 3: CD-R write 0x01, CD-RW write 0x02, test write 0x04, DVD-R write 0x10,
// DVD-RAM write 0x20. A drive writes only what its profile list (GET CONFIGURATION) says it
// can; without a list it has every profile, and every write bit.
uint8_t writeBits(const std::vector<uint16_t>& profiles) {
  if (profiles.empty()) return 0x37;
  const bool cd = listsAny(profiles, {profile::CdR, profile::CdRw});
  const bool dvdR = listsAny(profiles, {profile::DvdR, profile::DvdRwOverwrite, profile::DvdRwSequential,
                                        profile::DvdMinusRDl});
  const bool ram = listsAny(profiles, {profile::DvdRam});
  return uint8_t((cd ? 0x03 : 0) | (cd || dvdR ? 0x04 : 0) | (dvdR ? 0x10 : 0) | (ram ? 0x20 : 0));
}

}  // namespace

ModePages::ModePages(const DriveConfig& config, MediumFamily family) : refusedWriteModes_(config.refusedWriteModes) {
  if (!VendorCommandSet::multimediaBase(config.commandSet)) {
    // The older drives carry their own pages and no capabilities page; a scenario page of the
    // same code and length replaces a default.
    for (auto& p : VendorCommandSet::defaultPages(config.commandSet)) {
      auto given = config.vendorPages.find(p[0]);
      pages_[p[0]] = given != config.vendorPages.end() && usablePage(given->second, p[0], 2) ? given->second : p;
      order_.push_back(p[0]);
    }
    return;
  }
  pages_[kCapabilities] =
      usablePage(config.page2A, kCapabilities, 2) ? config.page2A : defaultCapabilities(family, config.profiles);
  pages_[kWriteParameters] = usablePage(config.page05, kWriteParameters, kMinWriteParametersBytes)
                                 ? config.page05
                                 : defaultWriteParameters(family);
  pages_[kTimeoutProtect] = usablePage(config.page1D, kTimeoutProtect, 2) ? config.page1D : defaultTimeoutProtect();
  if (auto vendor = config.vendorPages.find(kVendorSpeed);
      vendor != config.vendorPages.end() && usablePage(vendor->second, kVendorSpeed, 2))
    pages_[kVendorSpeed] = vendor->second;
}

std::vector<uint8_t> ModePages::defaultCapabilities(MediumFamily family, const std::vector<uint16_t>& profiles) {
  // Write speeds in kB/s, fastest first: 16x..4x DVD, 48x..16x CD, 8x..2x BD.
  static const uint16_t kDvd[] = {22160, 16620, 11080, 5540};
  static const uint16_t kCd[] = {8467, 7056, 5645, 2822};
  static const uint16_t kBd[] = {35968, 26976, 17984, 8992};
  const uint16_t* speeds = family == MediumFamily::Cd ? kCd : family == MediumFamily::Bd ? kBd : kDvd;
  const int n = 4;
  ReplyBuilder b(32 + 4 * n);
  b.u8(0, kCapabilities);
  b.u8(1, static_cast<uint8_t>(b.size() - 2));
  b.u8(2, 0x3F);  // reads CD-R, CD-RW, method 2, DVD-ROM, DVD-R, DVD-RAM
  b.u8(3, writeBits(profiles));
  b.u8(4, 0xF1);  // BUF, multisession, mode 2 form 1 and 2, audio play
  b.u8(5, 0x03);  // CD-DA commands, accurate stream
  b.u8(6, 0x29);  // tray, eject, lock
  b.u16(8, speeds[0]);
  b.u16(10, 256);
  b.u16(12, 2048);  // buffer in kB
  b.u16(14, speeds[0]);
  b.u16(18, speeds[0]);
  b.u16(20, speeds[0]);
  b.u16(28, speeds[0]);
  b.u16(30, n);
  for (int i = 0; i < n; ++i) b.u16(32 + 4 * i + 2, speeds[i]);
  return b.take();
}

std::vector<uint8_t> ModePages::defaultWriteParameters(MediumFamily family) {
  ReplyBuilder b(0x36 + 2);
  b.u8(0, kWriteParameters);
  b.u8(1, 0x36);
  const bool cd = family == MediumFamily::Cd;
  b.u8(2, uint8_t(0x40 | (cd ? 0x01 : 0x00)));  // BUFE; track-at-once on CD, incremental otherwise
  b.u8(3, cd ? 0x04 : 0x05);                     // single session; data track
  b.u8(4, 0x08);                                 // mode 1, 2048 bytes
  if (!cd) b.u32(10, 16);                        // packet size
  b.u16(14, 150);                                // audio pause
  return b.take();
}

std::vector<uint8_t> ModePages::defaultTimeoutProtect() {
  ReplyBuilder b(12);
  b.u8(0, kTimeoutProtect);
  b.u8(1, 10);
  b.u16(6, 20);
  b.u16(8, 60);
  return b.take();
}

std::vector<uint16_t> ModePages::writeSpeeds() const {
  std::vector<uint16_t> speeds;
  const auto& p = page(kCapabilities);
  if (p.empty()) return speeds;
  ByteCursor c(p.data(), p.size());
  const uint16_t n = c.u16BEAt(30);
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t s = c.u16BEAt(32 + 4 * size_t(i) + 2);
    if (!c.ok()) break;
    speeds.push_back(s);
  }
  return speeds;
}

std::optional<std::vector<uint8_t>> ModePages::sense(uint8_t pageCode, PageControl pc, bool withBlockDescriptor,
                                                     uint32_t blockLength) const {
  std::vector<const std::vector<uint8_t>*> chosen;
  if (order_.empty()) {
    for (const auto& [code, bytes] : pages_)
      if (pageCode == kAllPages || code == pageCode) chosen.push_back(&bytes);
  } else {
    for (uint8_t code : order_)
      if (pageCode == kAllPages || code == pageCode) chosen.push_back(&pages_.at(code));
  }
  if (chosen.empty()) return std::nullopt;
  ReplyBuilder b(kModeHeaderBytes);
  if (withBlockDescriptor) {
    b.u16(6, kBlockDescriptorBytes);
    b.u24(kModeHeaderBytes + 5, blockLength);
  }
  for (const auto* page : chosen) {
    const size_t at = b.size();
    b.bytes(at, page->data(), page->size());
    if (pc == PageControl::Changeable) {
      // Only the write parameters can be changed, all of their fields.
      const bool changeable = ((*page)[0] & 0x3F) == kWriteParameters;
      for (size_t i = 2; i < page->size(); ++i) b.u8(at + i, changeable ? 0xFF : 0x00);
    }
  }
  b.u16(0, static_cast<uint32_t>(b.size() - 2));
  return b.take();
}

bool ModePages::refused(uint8_t writeType, uint8_t dataBlockType) const {
  for (const auto& r : refusedWriteModes_) {
    if ((r.writeType < 0 || r.writeType == writeType) && (r.dataBlockType < 0 || r.dataBlockType == dataBlockType))
      return true;
  }
  return false;
}

std::optional<Sense> ModePages::select(ByteCursor data, uint32_t* blockLength) {
  const uint16_t descriptorBytes = data.u16BEAt(6);
  if (!data.ok()) return sense::parameterListLength();
  if (!data.skip(kModeHeaderBytes)) return sense::parameterListLength();
  if (descriptorBytes) {
    ByteCursor bd = data.sub(descriptorBytes);
    if (!bd.ok() || descriptorBytes < kBlockDescriptorBytes) return sense::invalidFieldInParameters();
    const uint32_t length = bd.u24BEAt(5);
    if (length != 2048 && length != 2324 && length != 2336 && length != 2352) return sense::invalidFieldInParameters();
    *blockLength = length;
  }
  // Check every page first, then apply: a refused page leaves all pages as they were.
  std::vector<std::pair<uint8_t, ByteCursor>> updates;
  while (data.remaining() >= 2) {
    const uint8_t first = data.u8At(data.position());
    const uint8_t code = first & 0x3F;
    const size_t size = (first & 0x40) ? size_t(data.u16BEAt(data.position() + 2)) + 4
                                       : size_t(data.u8At(data.position() + 1)) + 2;
    // A list cut short inside its last page still carries that page's leading fields.
    ByteCursor page = data.sub(std::min(size, data.remaining()));
    if (!page.ok() || size > kMaxPageBytes) return sense::parameterListLength();
    auto it = pages_.find(code);
    if (it == pages_.end() || (first & 0x40)) return sense::invalidFieldInParameters();
    if (code == kWriteParameters && size > 4 && refused(page.u8At(2) & 0x0F, page.u8At(4) & 0x0F))
      return sense::invalidFieldInParameters();
    updates.emplace_back(code, page);
  }
  for (auto& [code, page] : updates) {
    if (code == kCapabilities) continue;  // reported, not settable
    auto& mine = pages_[code];
    for (size_t i = 2; i < mine.size() && i < page.size(); ++i) mine[i] = page.u8At(i);
  }
  return std::nullopt;
}

void ModePages::copyBytes(uint8_t from, size_t fromAt, uint8_t to, size_t toAt, size_t n) {
  auto source = pages_.find(from);
  auto target = pages_.find(to);
  if (source == pages_.end() || target == pages_.end()) return;
  for (size_t i = 0; i < n && fromAt + i < source->second.size() && toAt + i < target->second.size(); ++i)
    target->second[toAt + i] = source->second[fromAt + i];
}

const std::vector<uint8_t>& ModePages::page(uint8_t code) const {
  static const std::vector<uint8_t> kNone;
  auto it = pages_.find(code);
  return it == pages_.end() ? kNone : it->second;
}

uint8_t ModePages::byteOf(uint8_t code, size_t at) const {
  const auto& p = page(code);
  return at < p.size() ? p[at] : 0;
}

}  // namespace vor_spti

#include "platform/vor_spti/VendorCommandSet.h"

#include <strings.h>

namespace vor_spti {
namespace {

struct Opcode {
  uint8_t code;
  uint8_t length;
};

// IMS 521/522 and HP 4020/6020: next writable address, track information, start a track,
// tray, fixation, disc layout, lead lengths.
constexpr Opcode kIms[] = {{0xE2, 10}, {0xE5, 10}, {0xE6, 10}, {0xE7, 10}, {0xE9, 10}, {0xED, 10}, {0xEE, 10}};
// JVC 2010 line and TEAC: limits, subcode and TOC items, CD-DA read, close track, fixation,
// the two vendor commands around it, the prepare command, tray, the TEAC mode switch and ED.
constexpr Opcode kJvc[] = {{0xB3, 12}, {0xC2, 10}, {0xD8, 12}, {0xE1, 12}, {0xE3, 12}, {0xE4, 12},
                           {0xE6, 12}, {0xE7, 10}, {0xEC, 12}, {0xED, 12}};
// Sony 924 line: CD-DA read, data by byte count, close track, fixation, start a track, F6.
constexpr Opcode kSony[] = {{0xD8, 12}, {0xE1, 10}, {0xF0, 10}, {0xF1, 10}, {0xF5, 10}, {0xF6, 6}};

// Yamaha 100: CD-DA read, next writable address, track information, start a track, fixation,
// cue sheet.
constexpr Opcode kYamaha[] = {{0xD8, 12}, {0xE2, 10}, {0xE5, 10}, {0xE6, 10}, {0xE9, 10}, {0xEA, 10}};
// Panasonic: CD-DA read, start a track, fixation, next track and its address.
constexpr Opcode kPanasonic[] = {{0xD4, 12}, {0xE2, 10}, {0xE3, 10}, {0xE9, 10}};
// Plasmon: next writable address, track information, start a track, tray, fixation.
constexpr Opcode kPlasmon[] = {{0xE2, 10}, {0xE5, 10}, {0xE6, 10}, {0xE7, 10}, {0xE9, 10}};

// RO 1420: the IMS opcodes it shares (next writable address, start a track, fixation, disc
// layout, lead lengths) and the 12-byte CD-DA read.
constexpr Opcode kRo1420[] = {{0xD8, 12}, {0xE2, 10}, {0xE6, 10}, {0xE9, 10}, {0xED, 10}, {0xEE, 10}};
// MP 6200A: an ATAPI drive that takes the disc layout and the lead lengths as 12-byte packets.
constexpr Opcode kMp6200a[] = {{0xED, 12}, {0xEE, 12}};
// MP 6200S: the disc layout and the lead lengths, and the 12-byte CD-DA read.
constexpr Opcode kMp6200s[] = {{0xD8, 12}, {0xED, 10}, {0xEE, 10}};

template <size_t N>
size_t find(const Opcode (&table)[N], uint8_t opcode) {
  for (const Opcode& o : table)
    if (o.code == opcode) return o.length;
  return 0;
}

// A page of `length` bytes after its two-byte head, zero but for the given fields.
std::vector<uint8_t> page(uint8_t code, uint8_t length, std::initializer_list<std::pair<size_t, uint8_t>> fields = {}) {
  std::vector<uint8_t> p(size_t(length) + 2, 0);
  p[0] = code;
  p[1] = length;
  for (const auto& [at, value] : fields) p[at] = value;
  return p;
}

std::vector<uint8_t> writeParameters() {
  return page(0x05, 0x36, {{2, 0x01}, {3, 0x04}, {4, 0x08}, {15, 150}});
}

}  // namespace

std::optional<CommandSet> VendorCommandSet::byName(const std::string& n) {
  static const std::pair<const char*, CommandSet> kNames[] = {{"mmc", CommandSet::Mmc},   {"philips", CommandSet::Philips},
                                                              {"ims", CommandSet::Ims},   {"jvc", CommandSet::Jvc},
                                                              {"teac", CommandSet::Teac}, {"sony", CommandSet::Sony},
                                                              {"yamaha", CommandSet::Yamaha}, {"ro1420", CommandSet::Ro1420},
                                                              {"mp6200a", CommandSet::Mp6200a}, {"mp6200s", CommandSet::Mp6200s},
                                                              {"panasonic", CommandSet::Panasonic},
                                                              {"plasmon", CommandSet::Plasmon}};
  for (const auto& [text, set] : kNames)
    if (!strcasecmp(n.c_str(), text)) return set;
  return std::nullopt;
}

const char* VendorCommandSet::name(CommandSet set) {
  switch (set) {
    case CommandSet::Philips: return "philips";
    case CommandSet::Ims: return "ims";
    case CommandSet::Jvc: return "jvc";
    case CommandSet::Teac: return "teac";
    case CommandSet::Sony: return "sony";
    case CommandSet::Yamaha: return "yamaha";
    case CommandSet::Ro1420: return "ro1420";
    case CommandSet::Mp6200a: return "mp6200a";
    case CommandSet::Mp6200s: return "mp6200s";
    case CommandSet::Panasonic: return "panasonic";
    case CommandSet::Plasmon: return "plasmon";
    default: return "mmc";
  }
}

size_t VendorCommandSet::cdbLength(CommandSet set, uint8_t opcode) {
  switch (set) {
    case CommandSet::Ims: return find(kIms, opcode);
    case CommandSet::Jvc:
    case CommandSet::Teac: return find(kJvc, opcode);
    case CommandSet::Sony: return find(kSony, opcode);
    case CommandSet::Yamaha: return find(kYamaha, opcode);
    case CommandSet::Ro1420: return find(kRo1420, opcode);
    case CommandSet::Mp6200a: return find(kMp6200a, opcode);
    case CommandSet::Mp6200s: return find(kMp6200s, opcode);
    case CommandSet::Panasonic: return find(kPanasonic, opcode);
    case CommandSet::Plasmon: return find(kPlasmon, opcode);
    default: return 0;
  }
}

std::vector<uint8_t> VendorCommandSet::replyOpcodes(CommandSet set) {
  switch (set) {
    case CommandSet::Ims: return {0xE2, 0xE5, 0xEE};
    case CommandSet::Jvc:
    case CommandSet::Teac: return {0xE6};
    case CommandSet::Yamaha:
    case CommandSet::Plasmon: return {0xE2, 0xE5};
    case CommandSet::Ro1420: return {0xE2, 0xEE};
    case CommandSet::Mp6200a:
    case CommandSet::Mp6200s: return {0xEE};
    default: return {};
  }
}

std::vector<std::vector<uint8_t>> VendorCommandSet::defaultPages(CommandSet set) {
  // Offsets below count from the start of the MODE SENSE reply: 16 bytes of header and block
  // descriptor for MODE SENSE(10) (IMS/HP), 12 for MODE SENSE(6) (the others).
  switch (set) {
    case CommandSet::Ims:
      // 0x23 at 104: speed (HP4020) 106, test write 107, speed (HP6020) 108; IMS reads it alone.
      return {page(0x02, 14), writeParameters(), page(0x21, 14), page(0x23, 6, {{2, 1}})};
    case CommandSet::Jvc:
      // 96 bytes: 0x21 at 80 (test write 82), 0x22 at 83 (87), 0x31 at 92 (speed 94).
      return {writeParameters(), page(0x1D, 10), page(0x21, 1), page(0x22, 7), page(0x31, 2)};
    case CommandSet::Teac:
      // 107 bytes: 0x21 at 91 (test write 93), 0x22 at 94 (98), 0x31 at 103 (speed 105).
      return {writeParameters(), page(0x0D, 9), page(0x1D, 10), page(0x21, 1), page(0x22, 7), page(0x31, 2)};
    case CommandSet::Sony:
      // One page 0x20 fills the 152-byte all-pages reply (bytes 12-151: test write 75,
      // next writable address 124-127, speed 150); 0x22 follows with the capacity at 25-27
      // of its own reply.
      return {page(0x20, 138), page(0x22, 30, {{13, 0x4F}, {14, 0x3B}, {15, 0x4A}})};
    case CommandSet::Yamaha:
      // 255 bytes of MODE SENSE(6) reply: 0x31 at 68 (speed and test write 71, disc type 75);
      // 0x32 carries the disc-at-once settings the host selects before its cue sheet.
      return {writeParameters(), page(0x31, 6), page(0x32, 6)};
    case CommandSet::Ro1420:
      // 0x31 carries speed (high nibble) and test write (bit 0) in its byte 3, the 16th byte of
      // the MODE SENSE(6) reply of it alone; 0x21 the track settings.
      return {page(0x21, 14), page(0x31, 2, {{3, 0x10}})};
    case CommandSet::Panasonic:
      // 108 bytes of MODE SENSE(6) reply: 0x20 at 60 (speed 62), 0x23 at 104 (flags 107, bit 1
      // the test write); 0x24, the first track's form, follows.
      return {page(0x01, 10), page(0x02, 14), page(0x0D, 6), page(0x0E, 10), page(0x20, 2, {{2, 1}}),
              page(0x21, 38), page(0x23, 2, {{3, 1}}), page(0x24, 10)};
    case CommandSet::Plasmon:
      // MODE SENSE(10) of all pages, in this order: 0x23 at 16 (speed 18, test write 19),
      // 0x20 at 24, 0x21 at 48 (track form 51-52; speed 76 and test write 77 report 0x23's).
      return {page(0x23, 6, {{2, 1}}), page(0x20, 22), page(0x21, 32, {{28, 1}})};
    default:
      return {};
  }
}

}  // namespace vor_spti

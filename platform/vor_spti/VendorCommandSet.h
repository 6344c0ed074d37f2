#pragma once
// What the vendor command sets of older recorders add to the multimedia commands: which
// vendor opcodes a set takes and with which CDB length, which of them read reply bytes from
// the scenario, and the mode pages the set's drives carry (laid out so that their fields sit
// where those drives' all-pages replies put them).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vor_spti/ScenarioConfig.h"

namespace vor_spti {

class VendorCommandSet {
 public:
  // "mmc", "philips", "ims", "jvc", "teac", "sony", "yamaha", "ro1420", "mp6200a", "mp6200s" (any
  // case); nullopt for another name.
  static std::optional<CommandSet> byName(const std::string& name);
  static const char* name(CommandSet set);

  // The CDB length the set takes the opcode with; 0 when the opcode is not one of its own.
  static size_t cdbLength(CommandSet set, uint8_t opcode);
  // The set's own opcodes that return data from the scenario's reply bytes.
  static std::vector<uint8_t> replyOpcodes(CommandSet set);
  // The set's mode pages by code (empty for the multimedia sets, which keep the MMC pages).
  static std::vector<std::vector<uint8_t>> defaultPages(CommandSet set);
  // WRITE(10) goes to the drive's position whatever its address field says.
  static bool addresslessWrites(CommandSet set) { return set == CommandSet::Ims || set == CommandSet::Ro1420; }
  static bool isVendor(CommandSet set) { return set != CommandSet::Mmc && set != CommandSet::Philips; }
  // The sets that are the multimedia commands with a few vendor opcodes added: they keep the
  // multimedia pages and write rules outside a disc-at-once layout of their own.
  static bool multimediaBase(CommandSet set) { return !isVendor(set) || set == CommandSet::Mp6200a || set == CommandSet::Mp6200s; }
  // The sets whose drives take their disc-at-once layout by 0xED after 0xEE gave the lengths
  // of lead-in and lead-out.
  static bool layoutSet(CommandSet set) {
    return set == CommandSet::Ims || set == CommandSet::Ro1420 || set == CommandSet::Mp6200a || set == CommandSet::Mp6200s;
  }
};

}  // namespace vor_spti

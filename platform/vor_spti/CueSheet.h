#pragma once
// SEND CUE SHEET parameter data (MMC-6 6.33): 8-byte entries of CTL/ADR, TNO, INDEX,
// DATA FORM, SCMS and an absolute MSF address.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vor_spti/ByteCursor.h"

namespace vor_spti {

struct CueEntry {
  uint8_t ctlAdr = 0;
  uint8_t tno = 0;
  uint8_t index = 0;
  uint8_t dataForm = 0;
  int64_t lba = 0;  // the MSF address less the 150 blocks of the first pregap
};

class CueSheet {
 public:
  static constexpr size_t kMaxBytes = 1600;
  static constexpr uint8_t kLeadOut = 0xAA;

  // False when the data are not whole entries, are out of order, carry a bad address or do
  // not end with a lead-out entry.
  bool parse(ByteCursor data);
  const std::vector<CueEntry>& entries() const { return entries_; }

  // What a data form carries per block.
  struct BlockFormat {
    int hostBytes;  // sent by the host: main data and any sub-channel data
    int mainBytes;  // of them, the sector's main data kept on the disc; 0 when generated
    bool audio;
    uint8_t mode;   // 1 or 2 for data
  };
  // nullopt for a form this drive does not write.
  static std::optional<BlockFormat> formatOf(uint8_t dataForm);

 private:
  std::vector<CueEntry> entries_;
};

}  // namespace vor_spti

#pragma once
// Replies that describe a medium: READ DISC INFORMATION, READ TRACK INFORMATION,
// READ TOC/PMA/ATIP, READ CAPACITY, READ FORMAT CAPACITIES and READ DISC STRUCTURE
// (MMC-6 6.22-6.28, 6.24, 6.20), built from the medium's current state.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vor_spti/Medium.h"

namespace vor_spti {

enum class TrackAddress : uint8_t { Lba = 0, TrackNumber = 1, SessionNumber = 2 };

class DiscReplies {
 public:
  static std::vector<uint8_t> discInformation(const Medium& m);
  // nullopt: no such track (ILLEGAL REQUEST).
  static std::optional<std::vector<uint8_t>> trackInformation(const Medium& m, TrackAddress type, uint32_t address);
  static std::optional<std::vector<uint8_t>> toc(const Medium& m, uint8_t format, bool msf, uint8_t start);
  static std::vector<uint8_t> capacity(const Medium& m);
  static std::vector<uint8_t> formatCapacities(const Medium& m);
  static std::optional<std::vector<uint8_t>> discStructure(const Medium& m, uint8_t mediaType, uint8_t format);
  static void msf(int64_t lba, uint8_t* out);  // minute, second, frame of lba + 150
};

}  // namespace vor_spti

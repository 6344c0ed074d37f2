#pragma once
// The mode pages of a virtual drive: 0x05 write parameters, 0x1D time-out and protect,
// 0x2A capabilities and mechanical status (MMC-6 7), or the pages of a vendor command set,
// answered by MODE SENSE and changed by MODE SELECT (both forms).
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/vor_spti/ByteCursor.h"
#include "platform/vor_spti/ScenarioConfig.h"
#include "platform/vor_spti/Sense.h"

namespace vor_spti {

enum class PageControl : uint8_t { Current = 0, Changeable = 1, Default = 2, Saved = 3 };

class ModePages {
 public:
  static constexpr uint8_t kWriteParameters = 0x05;
  static constexpr uint8_t kTimeoutProtect = 0x1D;
  static constexpr uint8_t kCapabilities = 0x2A;
  // A vendor page a multimedia drive carries only when the scenario gives it (Page20).
  static constexpr uint8_t kVendorSpeed = 0x20;
  static constexpr uint8_t kAllPages = 0x3F;

  ModePages(const DriveConfig& config, MediumFamily family);

  // The whole MODE SENSE(10) reply; nullopt when the page is not there.
  std::optional<std::vector<uint8_t>> sense(uint8_t pageCode, PageControl pc, bool withBlockDescriptor,
                                            uint32_t blockLength) const;
  // Applies MODE SELECT(10) parameter data; a block descriptor sets blockLength.
  std::optional<Sense> select(ByteCursor data, uint32_t* blockLength);

  // Copies n bytes of one page into another (a drive that reports one page's fields in another).
  void copyBytes(uint8_t from, size_t fromAt, uint8_t to, size_t toAt, size_t n);
  // Empty when the drive has no such page.
  const std::vector<uint8_t>& page(uint8_t code) const;
  uint8_t writeType() const { return byteOf(kWriteParameters, 2) & 0x0F; }
  bool testWrite() const { return (byteOf(kWriteParameters, 2) & 0x10) != 0; }
  uint8_t multiSession() const { return byteOf(kWriteParameters, 3) >> 6; }
  uint8_t trackMode() const { return byteOf(kWriteParameters, 3) & 0x0F; }
  uint8_t dataBlockType() const { return byteOf(kWriteParameters, 4) & 0x0F; }
  std::vector<uint16_t> writeSpeeds() const;

 private:
  // profiles: the scenario's list, empty when it gives none.
  static std::vector<uint8_t> defaultCapabilities(MediumFamily family, const std::vector<uint16_t>& profiles);
  static std::vector<uint8_t> defaultWriteParameters(MediumFamily family);
  static std::vector<uint8_t> defaultTimeoutProtect();
  bool refused(uint8_t writeType, uint8_t dataBlockType) const;
  uint8_t byteOf(uint8_t code, size_t at) const;

  std::map<uint8_t, std::vector<uint8_t>> pages_;
  // The order of a vendor set's pages in an all-pages reply; empty: by page code.
  std::vector<uint8_t> order_;
  std::vector<WriteModeRule> refusedWriteModes_;
};

}  // namespace vor_spti

#pragma once
// The MMC profiles a virtual medium can have, with what each implies for writing.
#include <cstdint>
#include <string>

namespace vor_spti {

enum class MediumFamily { Cd, Dvd, Bd };

enum class WriteMethod {
  ReadOnly,    // pressed media
  Sequential,  // tracks written at their next writable address, then closed
  Overwrite,   // random writes anywhere inside the formatted area
};

struct MediumProfile {
  uint16_t number;
  const char* name;  // the scenario's name for it
  MediumFamily family;
  WriteMethod method;
  bool erasable;
  uint32_t defaultCapacity;  // user blocks of a blank disc

  static const MediumProfile* byNumber(uint16_t number);
  // Accepts the scenario names ("DVD-R", "BD-RE", ...) and hex numbers ("0x0011").
  static const MediumProfile* byName(const std::string& name);
  bool isCd() const { return family == MediumFamily::Cd; }
};

namespace profile {
constexpr uint16_t CdRom = 0x0008, CdR = 0x0009, CdRw = 0x000A;
constexpr uint16_t DvdRom = 0x0010, DvdR = 0x0011, DvdRam = 0x0012, DvdRwOverwrite = 0x0013,
                   DvdRwSequential = 0x0014, DvdMinusRDl = 0x0015, DvdPlusRw = 0x001A, DvdPlusR = 0x001B,
                   DvdPlusRDl = 0x002B;
constexpr uint16_t BdRom = 0x0040, BdR = 0x0041, BdRe = 0x0043;
}  // namespace profile

}  // namespace vor_spti

#pragma once
// SCSI status and fixed-format sense data (SPC, response code 0x70).
#include <cstdint>

namespace vor_spti {

enum class ScsiStatus : uint8_t { Good = 0x00, CheckCondition = 0x02 };

enum class SenseKey : uint8_t {
  NoSense = 0x0,
  RecoveredError = 0x1,
  NotReady = 0x2,
  MediumError = 0x3,
  HardwareError = 0x4,
  IllegalRequest = 0x5,
  UnitAttention = 0x6,
  DataProtect = 0x7,
  BlankCheck = 0x8,
  AbortedCommand = 0xB,
  Miscompare = 0xE,
};

struct Sense {
  uint8_t key = 0;
  uint8_t asc = 0;
  uint8_t ascq = 0;
  bool hasProgress = false;
  uint16_t progress = 0;  // sense-key-specific progress, 0..65535
  // Sense bytes a test gave as they are (any format); used instead of the fields when set.
  uint8_t raw[32] = {};
  uint8_t rawLength = 0;

  static Sense of(SenseKey k, uint8_t asc, uint8_t ascq) {
    Sense s;
    s.key = uint8_t(k);
    s.asc = asc;
    s.ascq = ascq;
    return s;
  }
  bool any() const { return key != 0 || asc != 0 || ascq != 0 || hasProgress; }

  // 18 meaningful bytes of fixed-format sense; the rest of the area stays zero.
  static constexpr int kFixedLength = 18;
  void toFixed(uint8_t* out, int size) const {
    for (int i = 0; i < size; ++i) out[i] = 0;
    if (rawLength) {
      for (int i = 0; i < size && i < rawLength; ++i) out[i] = raw[i];
      return;
    }
    uint8_t b[kFixedLength] = {};
    b[0] = 0x70;
    b[2] = key & 0x0F;
    b[7] = kFixedLength - 8;
    b[12] = asc;
    b[13] = ascq;
    if (hasProgress) {
      b[15] = 0x80;
      b[16] = uint8_t(progress >> 8);
      b[17] = uint8_t(progress);
    }
    for (int i = 0; i < size && i < kFixedLength; ++i) out[i] = b[i];
  }
};

// Sense triples this drive answers with.
namespace sense {
inline Sense invalidOpcode() { return Sense::of(SenseKey::IllegalRequest, 0x20, 0x00); }
inline Sense invalidFieldInCdb() { return Sense::of(SenseKey::IllegalRequest, 0x24, 0x00); }
inline Sense invalidFieldInParameters() { return Sense::of(SenseKey::IllegalRequest, 0x26, 0x00); }
inline Sense lbaOutOfRange() { return Sense::of(SenseKey::IllegalRequest, 0x21, 0x00); }
inline Sense invalidWriteAddress() { return Sense::of(SenseKey::IllegalRequest, 0x21, 0x02); }
inline Sense illegalModeForTrack() { return Sense::of(SenseKey::IllegalRequest, 0x64, 0x00); }
inline Sense incompatibleMedium() { return Sense::of(SenseKey::IllegalRequest, 0x30, 0x00); }
inline Sense cannotWriteMedium() { return Sense::of(SenseKey::IllegalRequest, 0x30, 0x05); }
inline Sense parameterListLength() { return Sense::of(SenseKey::IllegalRequest, 0x1A, 0x00); }
inline Sense mediumNotPresent() { return Sense::of(SenseKey::NotReady, 0x3A, 0x00); }
inline Sense blankCheck() { return Sense::of(SenseKey::BlankCheck, 0x64, 0x00); }
inline Sense writeError() { return Sense::of(SenseKey::MediumError, 0x0C, 0x00); }
inline Sense unrecoveredRead() { return Sense::of(SenseKey::MediumError, 0x11, 0x00); }
inline Sense hardwareError() { return Sense::of(SenseKey::HardwareError, 0x44, 0x00); }
inline Sense miscompare() { return Sense::of(SenseKey::Miscompare, 0x1D, 0x00); }
}  // namespace sense

}  // namespace vor_spti

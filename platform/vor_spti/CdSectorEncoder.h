#pragma once
// Raw 2352-byte CD sectors from 2048 bytes of user data: ECMA-130 14.3 (sync, header,
// mode 1 user data, EDC, intermediate zeros, P and Q parity of Annex A).
#include <cstdint>

namespace vor_spti {

class CdSectorEncoder {
 public:
  static constexpr int kRawBytes = 2352;
  static constexpr int kUserBytes = 2048;
  static constexpr int kSyncBytes = 12;
  static constexpr int kHeaderBytes = 4;
  static constexpr int kEdcOffset = 2064;
  static constexpr int kPParityOffset = 2076;
  static constexpr int kQParityOffset = 2248;

  // Writes a whole mode 1 sector for lba (the header carries the MSF of lba + 150).
  static void encodeMode1(int64_t lba, const uint8_t* user, uint8_t* out);
  // Writes a mode 2 sector of 2336 bytes of user data (ECMA-130 14.4, no EDC or parity).
  static void encodeMode2(int64_t lba, const uint8_t* user, uint8_t* out);
  static constexpr int kMode2UserBytes = 2336;
  // Mode 2 sectors of form 1 (2048 bytes, EDC and P/Q parity) and form 2 (2324 bytes, EDC),
  // ECMA-130 14.5 with the sub-header of an ordinary data sector: file and channel 0, the
  // submode's data bit (form 1) or form bit (form 2), written twice.
  static constexpr int kSubHeaderBytes = 8;
  static constexpr int kForm2UserBytes = 2324;
  static constexpr int kForm1EdcOffset = 2072;
  static constexpr int kForm2EdcOffset = 2348;
  static constexpr uint8_t kSubmodeForm2 = 0x20;
  static void encodeMode2Form1(int64_t lba, const uint8_t* user, uint8_t* out);
  static void encodeMode2Form2(int64_t lba, const uint8_t* user, uint8_t* out);
  // EDC of ECMA-130 14.3: CRC over the given bytes, polynomial (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1).
  static uint32_t edc(const uint8_t* data, int n);
  static void headerFor(int64_t lba, uint8_t mode, uint8_t* out);

 private:
  static void parity(uint8_t* sector);
};

}  // namespace vor_spti

#include "platform/vor_spti/CdSectorEncoder.h"

#include <array>
#include <cstring>

namespace vor_spti {
namespace {

struct Tables {
  std::array<uint8_t, 256> gfMul2{};     // x * 2 in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1
  std::array<uint8_t, 256> gfDivBy3{};   // inverse of x -> x * 3
  std::array<uint32_t, 256> edc{};
  Tables() {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t twice = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
      gfMul2[i] = static_cast<uint8_t>(twice);
      gfDivBy3[i ^ twice] = static_cast<uint8_t>(i);
      uint32_t e = i;
      for (int b = 0; b < 8; ++b) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0);
      edc[i] = e;
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

uint8_t bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// One RSPC code over the 2340 bytes from the header on (ECMA-130 Annex A): majorCount
// code words of minorCount symbols, read with the given strides, two parity symbols each.
void rspc(const uint8_t* src, int majorCount, int minorCount, int majorMult, int minorInc, uint8_t* dest) {
  const Tables& t = tables();
  const int size = majorCount * minorCount;
  for (int major = 0; major < majorCount; ++major) {
    int index = (major >> 1) * majorMult + (major & 1);
    uint8_t a = 0, b = 0;
    for (int minor = 0; minor < minorCount; ++minor) {
      const uint8_t v = src[index];
      index += minorInc;
      if (index >= size) index -= size;
      a ^= v;
      b ^= v;
      a = t.gfMul2[a];
    }
    a = t.gfDivBy3[t.gfMul2[a] ^ b];
    dest[major] = a;
    dest[major + majorCount] = a ^ b;
  }
}

}  // namespace

uint32_t CdSectorEncoder::edc(const uint8_t* data, int n) {
  const Tables& t = tables();
  uint32_t e = 0;
  for (int i = 0; i < n; ++i) e = (e >> 8) ^ t.edc[(e ^ data[i]) & 0xFF];
  return e;
}

void CdSectorEncoder::headerFor(int64_t lba, uint8_t mode, uint8_t* out) {
  int64_t a = lba + 150;
  if (a < 0) a += 450000;  // the lead-in counts back from 100:00:00 (ECMA-130 14.2)
  const int frames = static_cast<int>(a % 75);
  const int seconds = static_cast<int>((a / 75) % 60);
  const int minutes = static_cast<int>((a / 75 / 60) % 100);
  out[0] = bcd(minutes);
  out[1] = bcd(seconds);
  out[2] = bcd(frames);
  out[3] = mode;
}

void CdSectorEncoder::parity(uint8_t* sector) {
  rspc(sector + kSyncBytes, 86, 24, 2, 86, sector + kPParityOffset);
  rspc(sector + kSyncBytes, 52, 43, 86, 88, sector + kQParityOffset);
}

void CdSectorEncoder::encodeMode2(int64_t lba, const uint8_t* user, uint8_t* out) {
  out[0] = 0;
  std::memset(out + 1, 0xFF, 10);
  out[11] = 0;
  headerFor(lba, 2, out + kSyncBytes);
  std::memcpy(out + kSyncBytes + kHeaderBytes, user, kMode2UserBytes);
}

namespace {

void putEdc(uint8_t* sector, int from, int to) {
  const uint32_t e = CdSectorEncoder::edc(sector + from, to - from);
  sector[to] = uint8_t(e);
  sector[to + 1] = uint8_t(e >> 8);
  sector[to + 2] = uint8_t(e >> 16);
  sector[to + 3] = uint8_t(e >> 24);
}

void startMode2(int64_t lba, uint8_t submode, uint8_t* out) {
  out[0] = 0;
  std::memset(out + 1, 0xFF, 10);
  out[11] = 0;
  CdSectorEncoder::headerFor(lba, 2, out + CdSectorEncoder::kSyncBytes);
  uint8_t* sub = out + CdSectorEncoder::kSyncBytes + CdSectorEncoder::kHeaderBytes;
  const uint8_t once[4] = {0, 0, submode, 0};
  std::memcpy(sub, once, 4);
  std::memcpy(sub + 4, once, 4);
}

}  // namespace

void CdSectorEncoder::encodeMode2Form1(int64_t lba, const uint8_t* user, uint8_t* out) {
  startMode2(lba, 0x08, out);
  std::memcpy(out + 24, user, kUserBytes);
  putEdc(out, 16, kForm1EdcOffset);
  // The parity of a form 1 sector is computed as if the header were zero, so that a sector
  // moved to another address keeps its P and Q bytes.
  uint8_t header[kHeaderBytes];
  std::memcpy(header, out + kSyncBytes, kHeaderBytes);
  std::memset(out + kSyncBytes, 0, kHeaderBytes);
  parity(out);
  std::memcpy(out + kSyncBytes, header, kHeaderBytes);
}

void CdSectorEncoder::encodeMode2Form2(int64_t lba, const uint8_t* user, uint8_t* out) {
  startMode2(lba, kSubmodeForm2, out);
  std::memcpy(out + 24, user, kForm2UserBytes);
  putEdc(out, 16, kForm2EdcOffset);
}

void CdSectorEncoder::encodeMode1(int64_t lba, const uint8_t* user, uint8_t* out) {
  out[0] = 0;
  std::memset(out + 1, 0xFF, 10);
  out[11] = 0;
  headerFor(lba, 1, out + kSyncBytes);
  std::memcpy(out + kSyncBytes + kHeaderBytes, user, kUserBytes);
  const uint32_t e = edc(out, kEdcOffset);
  out[kEdcOffset] = uint8_t(e);
  out[kEdcOffset + 1] = uint8_t(e >> 8);
  out[kEdcOffset + 2] = uint8_t(e >> 16);
  out[kEdcOffset + 3] = uint8_t(e >> 24);
  std::memset(out + kEdcOffset + 4, 0, 8);
  parity(out);
}

}  // namespace vor_spti

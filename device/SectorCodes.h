#pragma once
// The error detection and correction codes of CD sectors (ECMA-130): the EDC, the P and Q
// parity words and the scrambling, and the sector encoders built on them. Offsets are those of
// the 2352-byte sector: sync 0-11, header 12-15, then the mode's own layout. A raw sector is
// built in place, without allocating: the caller puts user data and sub-headers in, writes
// the header, encodes, and scrambles last where the drive wants it scrambled.
#include <cstdint>

constexpr std::uint32_t kRawSectorBytes = 2352;

// The codes are computed by the processor's vector units where it has them and by plain code
// elsewhere; every form gives the same bytes. The forms by their widest registers: plain;
// 128 bits (SSE2 parity, PCLMULQDQ EDC); 256 bits for the parity (AVX2). The widest the
// processor has is used unless a narrower one is asked for, so that the forms can be set side
// by side; asking for a form gives the widest the processor has up to it. Not to be changed
// while another thread is encoding.
enum class SectorCodeForm { Plain, Vector128, Vector256 };
void UseSectorCodeForm(SectorCodeForm widest);
// The form the parity is computed in, and whether the EDC's is a vector form.
SectorCodeForm SectorParityForm();
bool SectorEdcIsVector();

// The CRC-32 of ECMA-130, least significant bit first, register starting at 0, not inverted.
std::uint32_t ComputeSectorEdc(const std::uint8_t* data, std::uint32_t length);
// The parity word of count bytes at start, start + stride, ...; the high byte is the first
// parity byte. limit is not used.
std::uint16_t ComputeEccPParity(const std::uint8_t* base, std::uint32_t limit, std::uint32_t start,
                                std::uint32_t count, std::uint32_t stride);
// The same with every index taken modulo limit.
std::uint16_t ComputeEccQParity(const std::uint8_t* base, std::uint32_t limit, std::uint32_t start,
                                std::uint32_t count, std::uint32_t stride);

// Sync and header: the minute, second and frame of lba + 150 in BCD, then the mode byte.
void WriteSectorHeader(std::uint8_t* sector, std::int32_t lba, std::uint8_t mode);
// P parity at 2076 and Q parity at 2248 over the bytes from offset 12.
void ComputeSectorEcc(std::uint8_t* sector);
// ECMA-130 14.3 Sector Mode 01: EDC over bytes 0-2063 at 2064, eight zeros, P and Q parity.
void EncodeMode1Sector(std::uint8_t* sector);
// ECMA-130 14.5.1 Mode 2 Form 1: EDC over sub-header and user data (16-2071) at 2072; the
// parity is computed with the header taken as zero (it is put back afterwards).
void EncodeMode2Form1Sector(std::uint8_t* sector);
// ECMA-130 14.5.2 Mode 2 Form 2: EDC over 16-2347 at 2348; no parity.
void EncodeMode2Form2Sector(std::uint8_t* sector);
// ECMA-130 Annex B: bytes 12-2351 XORed with the scrambler sequence (x^15 + x + 1, preset 1);
// bytes 0-11 are never touched, and applying it twice restores the sector.
void ScrambleSector(std::uint8_t* sector);

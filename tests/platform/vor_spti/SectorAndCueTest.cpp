// Raw sector encoding against sectors recorded by a real mastering tool, and the parsers of
// the data that hosts send: cue sheets and the fault table.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vor_spti/CdSectorEncoder.h"
#include "platform/vor_spti/CueSheet.h"
#include "platform/vor_spti/FaultInjector.h"
#include "tests/platform/vor_spti/ScenarioFolder.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

TEST(CdSectorEncoder, ReproducesEveryMode1SectorOfARealImage) {
  const auto bin = ScenarioFolder::readBytes(ORBX_TESTDATA_DIR "/libcdio/isofs-m1.bin");
  ASSERT_FALSE(bin.empty()) << "isofs-m1.bin is missing from the shared test data";
  ASSERT_EQ(bin.size() % CdSectorEncoder::kRawBytes, 0u);
  const size_t sectors = bin.size() / CdSectorEncoder::kRawBytes;
  uint8_t mine[CdSectorEncoder::kRawBytes];
  size_t mode1 = 0;
  for (size_t i = 0; i < sectors; ++i) {
    const uint8_t* real = bin.data() + i * CdSectorEncoder::kRawBytes;
    if (real[15] != 1) continue;
    ++mode1;
    CdSectorEncoder::encodeMode1(static_cast<int64_t>(i), real + 16, mine);
    ASSERT_EQ(std::memcmp(mine, real, CdSectorEncoder::kRawBytes), 0) << "sector " << i;
  }
  EXPECT_GT(mode1, 100u);
}

TEST(CdSectorEncoder, HeaderAddressesInTheLeadInAndBeyondAnHour) {
  struct Case {
    int64_t lba;
    uint8_t m, s, f;
  };
  const Case cases[] = {{0, 0x00, 0x02, 0x00}, {-150, 0x00, 0x00, 0x00}, {-151, 0x99, 0x59, 0x74},
                        {269850, 0x60, 0x00, 0x00}, {74, 0x00, 0x02, 0x74}};
  for (const Case& c : cases) {
    uint8_t h[4];
    CdSectorEncoder::headerFor(c.lba, 1, h);
    EXPECT_EQ(h[0], c.m) << c.lba;
    EXPECT_EQ(h[1], c.s) << c.lba;
    EXPECT_EQ(h[2], c.f) << c.lba;
  }
}

std::vector<uint8_t> entry(uint8_t tno, uint8_t index, uint8_t form, uint8_t m, uint8_t s, uint8_t f) {
  return {0x41, tno, index, form, 0, m, s, f};
}

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(CueSheet, ParsesEntriesAndRejectsMalformedSheets) {
  const auto good = join({entry(0, 0, 0x14, 0, 0, 0), entry(1, 0, 0x10, 0, 0, 0), entry(1, 1, 0x10, 0, 2, 0),
                          entry(0xAA, 1, 0x14, 0, 4, 0)});
  CueSheet cue;
  ASSERT_TRUE(cue.parse(ByteCursor(good.data(), good.size())));
  ASSERT_EQ(cue.entries().size(), 4u);
  EXPECT_EQ(cue.entries()[1].lba, -150);
  EXPECT_EQ(cue.entries()[2].lba, 0);
  EXPECT_EQ(cue.entries()[3].lba, 150);

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  const Case bad[] = {
      {"empty", {}},
      {"not whole entries", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"no lead-out", join({entry(1, 1, 0x10, 0, 2, 0)})},
      {"seconds out of range", join({entry(1, 1, 0x10, 0, 60, 0), entry(0xAA, 1, 0x14, 0, 4, 0)})},
      {"frames out of range", join({entry(1, 1, 0x10, 0, 2, 75), entry(0xAA, 1, 0x14, 0, 4, 0)})},
      {"unknown data form", join({entry(1, 1, 0x3F, 0, 2, 0), entry(0xAA, 1, 0x14, 0, 4, 0)})},
      {"addresses going back", join({entry(1, 1, 0x10, 0, 4, 0), entry(0xAA, 1, 0x14, 0, 2, 0)})},
      {"over 1600 bytes", std::vector<uint8_t>(1608, 0)},
  };
  for (const Case& c : bad) EXPECT_FALSE(cue.parse(ByteCursor(c.data.data(), c.data.size()))) << c.what;
}

TEST(CueSheet, DataFormsGiveHostAndKeptBlockSizes) {
  struct Case {
    uint8_t form;
    int host, main;
    bool audio;
    uint8_t mode;
  };
  const Case cases[] = {
      {0x00, 2352, 2352, true, 2}, {0x01, 0, 0, true, 2},      {0x0C, 2448, 2352, true, 2},
      {0x10, 2048, 2048, false, 1}, {0x11, 2352, 2352, false, 1}, {0x14, 0, 0, false, 1},
      {0x1D, 2448, 2352, false, 1}, {0x20, 2336, 2336, false, 2}, {0x21, 2352, 2352, false, 2},
      {0x2D, 2448, 2352, false, 2}, {0x31, 2352, 2352, false, 2}, {0x50, 2144, 2048, false, 1},
  };
  for (const Case& c : cases) {
    const auto f = CueSheet::formatOf(c.form);
    ASSERT_TRUE(f) << std::hex << int(c.form);
    EXPECT_EQ(f->hostBytes, c.host) << std::hex << int(c.form);
    EXPECT_EQ(f->mainBytes, c.main) << std::hex << int(c.form);
    EXPECT_EQ(f->audio, c.audio) << std::hex << int(c.form);
    if (!c.audio) {
      EXPECT_EQ(f->mode, c.mode) << std::hex << int(c.form);
    }
  }
  for (uint8_t bad : {0x04, 0x12, 0x3F}) EXPECT_FALSE(CueSheet::formatOf(bad)) << std::hex << int(bad);
}

TEST(FaultInjector, CountsOccurrencesPerOpcodeAndRange) {
  FaultInjector f;
  FaultSpec fifthWrite;
  fifthWrite.opcode = 0x2A;
  fifthWrite.skip = 4;
  fifthWrite.count = 2;
  f.arm(fifthWrite);
  FaultSpec highReads;
  highReads.opcode = 0x28;
  highReads.lbaFirst = 1000;
  highReads.lbaLast = 1999;
  f.arm(highReads);

  std::vector<bool> writes;
  for (int i = 0; i < 8; ++i) writes.push_back(f.take(0x2A, true, i * 32, 32).has_value());
  EXPECT_EQ(writes, (std::vector<bool>{false, false, false, false, true, true, false, false}));
  EXPECT_FALSE(f.take(0x28, true, 999, 1));
  EXPECT_FALSE(f.take(0x2A, true, 1500, 1));
  EXPECT_TRUE(f.take(0x28, true, 1500, 1));
  EXPECT_FALSE(f.take(0x28, true, 1500, 1)) << "used up";

  FaultSpec mid;
  mid.kind = FaultKind::WriteErrorMidTrack;
  mid.lbaFirst = 40;
  f.arm(mid);
  EXPECT_FALSE(f.take(0x2A, true, 40, 8)) << "the failing block must lie after the first";
  EXPECT_FALSE(f.take(0x2A, true, 0, 40));
  const auto hit = f.take(0x2A, true, 32, 16);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->spec.kind, FaultKind::WriteErrorMidTrack);
}

}  // namespace
}  // namespace vor_spti_test

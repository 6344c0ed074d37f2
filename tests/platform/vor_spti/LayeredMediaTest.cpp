// Dual-layer DVD media and BD-R on the virtual drives: where layer 0 ends as READ and SEND DISC
// STRUCTURE see it, the profile and features of a dual-layer DVD-R, and tracks reserved ahead
// of their data.
#include <gtest/gtest.h>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

// Drives layered DVD media and BD-R with raw command blocks and checks the reply bytes against the
// capacity here. A test mounts a medium through loadMedium, changes it with the sending, writing
// or reserving helpers, then reads structures, track or disc information back. State lives in the
// mounted disc, so commands build on one another until the next load replaces it. Half of this
// capacity, 2086912 blocks, is the default end of layer 0 and a multiple of 16.
constexpr uint32_t kDualLayerBlocks = 4173824;

// Command blocks and structures carry numbers high byte first: 500000 is 0x0007A120 and becomes 00
// 07 A1 20.
std::vector<uint8_t> be32Bytes(uint32_t v) {
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

class LayeredMedia : public VirtualDriveFixture {
 protected:
  // The extra lines go last, so they still belong to the [Adapter0.Target0] section; a section
  // header among them would end it.
  void loadMedium(const std::string& medium, const std::string& extra = "") {
    load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=" + medium +
         "\nImage=layered.img\nImmediatePolls=0\n" + extra);
  }
  // Without an outcome pointer a failed command fails the test; a caller that expects a refusal
  // must pass one and check it itself.
  std::vector<uint8_t> in(const std::vector<uint8_t>& cdb, uint32_t length, CommandOutcome* outcome = nullptr) {
    std::vector<uint8_t> buf(length);
    const CommandOutcome o = aspi.exec(cdb, Dir::In, buf.data(), length);
    if (outcome) *outcome = o;
    else EXPECT_TRUE(o.good()) << std::hex << int(cdb[0]) << ": " << int(o.key) << "/" << int(o.asc);
    return buf;
  }
  // Twelve bytes are the 4-byte header and 8 bytes of structure, with the layer address in the
  // last four, at offset 8.
  std::vector<uint8_t> structure(uint8_t format) { return in({0xAD, 0, 0, 0, 0, 0, 0, format, 0, 12, 0, 0}, 12); }
  // Has the layout that structure() reads back. The length field says 10 because it does not count
  // its own two bytes, and the address fills bytes 8 to 11.
  CommandOutcome sendStructure(uint8_t format, uint32_t value) {
    std::vector<uint8_t> data = {0, 10, 0, 0, 0, 0, 0, 0};
    const auto v = be32Bytes(value);
    data.insert(data.end(), v.begin(), v.end());
    return aspi.exec({0xBF, 0, 0, 0, 0, 0, 0, format, 0, 12, 0, 0}, Dir::Out, data.data(), 12);
  }
  // Fills the blocks with the low byte of the address. The transfer length has two bytes in the
  // command, so one call can write at most 65535 blocks.
  CommandOutcome write(int64_t lba, uint32_t blocks) {
    std::vector<uint8_t> data(size_t(blocks) * 2048, uint8_t(lba));
    const auto a = be32Bytes(static_cast<uint32_t>(lba));
    return aspi.exec({0x2A, 0, a[0], a[1], a[2], a[3], 0, uint8_t(blocks >> 8), uint8_t(blocks), 0}, Dir::Out, data.data(),
                     static_cast<uint32_t>(data.size()));
  }
  CommandOutcome reserve(uint32_t blocks) {
    const auto n = be32Bytes(blocks);
    return aspi.exec({0x53, 0, 0, 0, 0, n[0], n[1], n[2], n[3], 0});
  }
  std::vector<uint8_t> trackInformation(uint8_t track) { return in({0x52, 0x01, 0, 0, 0, track, 0, 0, 40, 0}, 40); }
  // The low two bits of byte 2 are the disc status: 0 blank, 1 incomplete, 2 finalized.
  uint8_t discStatus() { return in({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34)[2] & 0x03; }
};

TEST_F(LayeredMedia, DualLayerDvdMinusRIsASequentialMediumOfItsOwnProfile) {
  loadMedium("DVD-R-DL");
  const auto config = in({0x46, 0x00, 0, 0, 0, 0, 0, 0x10, 0, 0}, 0x1000);
  EXPECT_EQ(be16(config.data() + 6), 0x0015) << "current profile";
  // Request type 2 asks for one feature. Its descriptor starts after the 8-byte header: code at 8,
  // current bit in byte 10, the feature's own data from byte 12.
  const auto minusWrite = in({0x46, 0x02, 0x00, 0x2F, 0, 0, 0, 0, 16, 0}, 16);
  ASSERT_EQ(be16(minusWrite.data() + 8), 0x002F);
  EXPECT_EQ(minusWrite[10] & 0x01, 1) << "current";
  EXPECT_EQ(minusWrite[12] & 0x08, 0x08) << "RDL: the drive writes dual-layer DVD-R";
  const auto incremental = in({0x46, 0x02, 0x00, 0x21, 0, 0, 0, 0, 20, 0}, 20);
  EXPECT_EQ(incremental[10] & 0x01, 1);

  const auto pfi = in({0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0, 24, 0, 0}, 24);
  EXPECT_EQ(pfi[4] >> 4, 2) << "DVD-R book";
  EXPECT_EQ(pfi[6] & 0x60, 0x20) << "two layers";
  // Both addresses are inclusive, first block at offset 8 and last at 12, hence the plus one.
  EXPECT_EQ(be32(pfi.data() + 12) - be32(pfi.data() + 8) + 1, kDualLayerBlocks);

  // Written incrementally, the session closes as page 05's multi-session field says (0 here:
  // the disc is finalized), as on a single-layer DVD-R.
  ASSERT_TRUE(reserve(32).good());
  ASSERT_TRUE(write(0, 32).good());
  // Function 1 closes track 1, then function 2 closes the session; the reserved track was filled
  // by the 32 blocks before, so nothing is left open in it.
  ASSERT_TRUE(aspi.exec({0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
  ASSERT_TRUE(aspi.exec({0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(discStatus(), 2);
}

TEST_F(LayeredMedia, ShiftedMiddleAreaIsSetOnceAndKeptWithTheDisc) {
  loadMedium("DVD-R-DL");
  auto r = structure(0x21);
  EXPECT_EQ(be16(r.data()), 10);
  EXPECT_EQ(r[4] & 0x80, 0) << "Init Status clear on a blank disc";
  EXPECT_EQ(be32(r.data() + 8), kDualLayerBlocks / 2) << "the middle area at half the disc";

  // The two values just outside the range: zero, and one block more than the disc holds.
  for (uint32_t bad : {0u, kDualLayerBlocks + 1}) EXPECT_EQ(sendStructure(0x21, bad).key, 5) << bad;
  EXPECT_EQ(structure(0x21)[4] & 0x80, 0) << "a refused address sets nothing";

  ASSERT_TRUE(sendStructure(0x21, 0x0007A120).good());
  r = structure(0x21);
  EXPECT_EQ(r[4] & 0x80, 0x80) << "Init Status once the host set the address";
  EXPECT_EQ(be32(r.data() + 8), 500000u);
  const auto pfi = in({0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0, 24, 0, 0}, 24);
  // Offset 16 holds the last block of layer 0, so the middle area's start is one past it.
  EXPECT_EQ(be32(pfi.data() + 16) - be32(pfi.data() + 8) + 1, 500000u) << "layer 0 ends before the middle area";

  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  // Loading builds the drives again from the file, so both the address and its Init Status must
  // have been written there.
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  r = structure(0x21);
  EXPECT_EQ(r[4] & 0x80, 0x80);
  EXPECT_EQ(be32(r.data() + 8), 500000u);
}

TEST_F(LayeredMedia, ScenarioKeysGiveTheCurrentLayerValues) {
  struct Case {
    const char* medium;
    const char* keys;
    uint8_t format;
    uint32_t value;
    bool initStatus;
  };
  const Case cases[] = {
      {"DVD-R-DL", "MiddleAreaStart=2100000\n", 0x21, 2100000, false},
      {"DVD-R-DL", "MiddleAreaStart=2100000\nMiddleAreaSet=1\n", 0x21, 2100000, true},
      {"DVD+R-DL", "", 0x20, kDualLayerBlocks / 2, false},
      {"DVD+R-DL", "LayerBoundary=1500000\nLayerBoundarySet=1\n", 0x20, 1500000, true},
  };
  // Each case mounts its medium afresh, so a boundary set in one row cannot carry over to the
  // next. A start address alone leaves Init Status clear; the separate Set key turns it on.
  for (const Case& c : cases) {
    loadMedium(c.medium, c.keys);
    const auto r = structure(c.format);
    EXPECT_EQ(be32(r.data() + 8), c.value) << c.medium << " " << c.keys;
    EXPECT_EQ((r[4] & 0x80) != 0, c.initStatus) << c.medium << " " << c.keys;
  }
  const std::string bad = folder.write(
      "bad.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-R-DL\nMiddleAreaStart=-1\n");
  EXPECT_FALSE(aspi.loadScenario(bad));
  EXPECT_NE(aspi.lastError().find("MiddleAreaStart"), std::string::npos);
}

TEST_F(LayeredMedia, LayerBoundaryIsKeptInWholeEccBlocksAndMarkedSet) {
  loadMedium("DVD+R-DL");
  ASSERT_TRUE(sendStructure(0x20, 1000003).good());
  const auto r = structure(0x20);
  EXPECT_EQ(r[4] & 0x80, 0x80) << "Init Status";
  // 1000003 / 16 is 62500.19, so the boundary moves up to 62501 * 16 = 1000016.
  EXPECT_EQ(be32(r.data() + 8), 1000016u) << "rounded up to 16 blocks";
  const auto pfi = in({0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0, 24, 0, 0}, 24);
  EXPECT_EQ(be32(pfi.data() + 16) - be32(pfi.data() + 8) + 1, 1000016u);
  // The address is a whole number of 16-block units, so it is refused for its range and not for
  // its alignment.
  EXPECT_EQ(sendStructure(0x20, kDualLayerBlocks + 16).key, 5) << "past the disc";
}

TEST_F(LayeredMedia, BdRTracksReservedAheadAreWrittenInTurnAndClosedAsAsked) {
  struct Case {
    uint8_t function;
    uint8_t status;  // disc status after the close
  };
  // Closing with function 2 leaves the disc appendable (status 1), with function 6 finalized
  // (status 2).
  for (const Case c : {Case{2, 1}, Case{6, 2}}) {
    loadMedium("BD-R");
    // The tracks cover 0..63, 64..95 and 96..191, which gives the third its start at 96 and the
    // loop below its end at 192.
    for (uint32_t blocks : {64u, 32u, 96u}) ASSERT_TRUE(reserve(blocks).good()) << blocks;
    const auto third = trackInformation(3);
    EXPECT_EQ(be32(third.data() + 8), 96u) << "the third track starts after the other two";
    EXPECT_EQ(third[6] & 0x80, 0x80) << "reserved";
    EXPECT_EQ(be32(third.data() + 24), 96u);
    // Block 16 lies inside the first track, whose next writable address is still 0.
    EXPECT_EQ(write(16, 16).key, 5) << "not at a track's next writable address";
    for (int64_t lba = 0; lba < 192; lba += 32) ASSERT_TRUE(write(lba, 32).good()) << lba;  // BD's 32-block units
    // Flushes the drive's cache before the close.
    ASSERT_TRUE(aspi.exec({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
    ASSERT_TRUE(aspi.exec({0x5B, 0, c.function, 0, 0, 0, 0, 0, 0, 0}).good()) << int(c.function);
    EXPECT_EQ(discStatus(), c.status) << "function " << int(c.function);
    const auto di = in({0xAD, 0x01, 0, 0, 0, 0, 0, 0x00, 0, 116, 0, 0}, 116);
    // The identifier sits 8 bytes into the first disc information unit, which follows the 4-byte
    // header.
    EXPECT_EQ(std::string(di.begin() + 12, di.begin() + 15), "BDR") << "BD disc information";
  }
}

TEST_F(LayeredMedia, BdStructuresOfMediaTypeOneGiveTheBurstCuttingArea) {
  loadMedium("BD-R");
  const auto bca = in({0xAD, 0x01, 0, 0, 0, 0, 0, 0x03, 0, 68, 0, 0}, 68);
  EXPECT_EQ(be16(bca.data()), 66);
  // With no Bca key the area holds the bytes 1 to 64, so a shifted or truncated reply shows up.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bca[4 + i], i + 1) << i;
  CommandOutcome o;
  in({0xAD, 0x01, 0, 0, 0, 0, 0, 0x11, 0, 68, 0, 0}, 68, &o);
  EXPECT_EQ(o.key, 5) << "no ADIP on BD";
  loadMedium("DVD+R");
  in({0xAD, 0x01, 0, 0, 0, 0, 0, 0x03, 0, 68, 0, 0}, 68, &o);
  EXPECT_EQ(o.key, 5) << "the BD form of the structure on a DVD";
}

}  // namespace
}  // namespace vor_spti_test

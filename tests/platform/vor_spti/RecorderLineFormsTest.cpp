// What older SCSI recorders with multimedia write commands ask of a virtual drive: a vendor
// speed page beside the multimedia pages, the capabilities page cut to 38 bytes, the vendor
// forms of READ CAPACITY, blanking the last track or the last session, and a WRITE(12) without
// data over a first pregap the cue sheet has the drive generate.
#include <gtest/gtest.h>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using Bytes = std::vector<uint8_t>;

std::string writer(const std::string& keys, const std::string& medium = "Medium=CD-R\nStatus=blank\n") {
  return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n"
         "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=OLD WRITER\nImage=cd.img\nImmediatePolls=0\n" + medium + keys;
}

// A CD-RW with two tracks in session 1 and one in session 2.
const char kTwoSessions[] =
    "Medium=CD-RW\nStatus=appendable\nCapacity=100000\nTracks=3\n"
    "[Adapter0.Target0.Track1]\nSession=1\nStart=0\nSize=300\n"
    "[Adapter0.Target0.Track2]\nSession=1\nStart=300\nSize=300\n"
    "[Adapter0.Target0.Track3]\nSession=2\nStart=12000\nSize=300\n";

class RecorderLineForms : public VirtualDriveFixture {
 protected:
  void SetUp() override {}
  Bytes discInformation() {
    Bytes d(34, 0);
    EXPECT_TRUE(aspi.exec({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, Dir::In, d.data(), 34).good());
    return d;
  }
  uint32_t nextWritable() {
    uint8_t t[28] = {};
    EXPECT_TRUE(aspi.exec({0x52, 1, 0, 0, 0, 0xFF, 0, 0, 28, 0}, Dir::In, t, 28).good());
    return be32(t + 12);
  }
};

TEST_F(RecorderLineForms, VendorSpeedPageAndTheCapabilitiesPageInThirtyEightBytes) {
  load(writer("Page20=20 06 04 00 00 00 00 00\n"));
  uint8_t r[20] = {};
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x20, 0, 0, 0, 0, 0, 20, 0}, Dir::In, r, 20).good());
  EXPECT_EQ(r[7], 8) << "a block descriptor";
  EXPECT_EQ(r[16], 0x20);
  EXPECT_EQ(r[18], 4) << "the speed byte where the page puts it";
  // The current write speed of the capabilities page sits at bytes 36-37 of a 38-byte reply.
  uint8_t c[38] = {};
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 38, 0}, Dir::In, c, 38).good());
  EXPECT_EQ(c[16], 0x2A);
  EXPECT_EQ(be16(c + 36), 8467);

  // Without the key a multimedia drive has no page 0x20; the all-pages reply is unchanged.
  load(writer(""));
  EXPECT_EQ(aspi.exec({0x5A, 0, 0x20, 0, 0, 0, 0, 0, 20, 0}, Dir::In, r, 20).asc, 0x24);
  // A page of another code or a wrong length is not taken.
  load(writer("Page20=21 06 04 00 00 00 00 00\n"));
  EXPECT_EQ(aspi.exec({0x5A, 0, 0x20, 0, 0, 0, 0, 0, 20, 0}, Dir::In, r, 20).asc, 0x24);
}

TEST_F(RecorderLineForms, VendorCapacityFormsGiveTheWholeDisc) {
  load(writer("CommandSet=yamaha\nCapacity=333000\n"));
  const Bytes forms[] = {{0x25, 0, 0, 0, 0, 0, 0, 0, 0x02, 0},
                         {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x40},
                         {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}};
  for (const Bytes& cdb : forms) {
    uint8_t cap[8] = {};
    ASSERT_TRUE(aspi.exec(cdb, Dir::In, cap, 8).good());
    EXPECT_EQ(be32(cap), 333000u) << "byte 8 " << int(cdb[8]) << ", byte 9 " << int(cdb[9]);
  }
  // A multimedia drive answers every form with the recorded capacity.
  load(writer("Capacity=333000\n"));
  uint8_t cap[8] = {};
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x40}, Dir::In, cap, 8).good());
  EXPECT_EQ(be32(cap), 0u);
}

TEST_F(RecorderLineForms, BlankingTheLastSessionOrTheLastTrack) {
  // Type 6: session 2 goes, session 1 stays and the next one starts after it again.
  load(writer("", kTwoSessions));
  ASSERT_TRUE(aspi.exec({0xA1, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  Bytes d = discInformation();
  EXPECT_EQ(d[2] & 0x03, 1) << "appendable";
  EXPECT_EQ(d[2] >> 2 & 0x03, 0) << "the last session closed";
  EXPECT_EQ(d[4], 2) << "the empty next session";
  EXPECT_EQ(nextWritable(), 12000u);
  uint8_t t[28] = {};
  EXPECT_TRUE(aspi.exec({0x52, 1, 0, 0, 0, 2, 0, 0, 28, 0}, Dir::In, t, 28).good());
  EXPECT_EQ(be32(t + 24), 300u) << "track 2 kept";
  // Again: nothing is left, the disc is blank.
  ASSERT_TRUE(aspi.exec({0xA1, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(discInformation()[2] & 0x03, 0);
  EXPECT_EQ(nextWritable(), 0u);

  // Type 2: only the disc's last track; its session opens again at its start.
  load(writer("", kTwoSessions));
  EXPECT_EQ(aspi.exec({0xA1, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0}).asc, 0x24) << "track 1 is not the last";
  EXPECT_EQ(nextWritable(), 19200u) << "nothing changed: session 3 after the lead-out, the lead-in and the pregap";
  // Track 3 is its session's only track: the session goes.
  ASSERT_TRUE(aspi.exec({0xA1, 0x02, 0, 0, 0, 0x03, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(nextWritable(), 12000u);
  ASSERT_TRUE(aspi.exec({0xA1, 0x02, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0}).good());
  d = discInformation();
  EXPECT_EQ(d[2] >> 2 & 0x03, 1) << "session 1 open again";
  EXPECT_EQ(nextWritable(), 300u);

  // A write-once disc cannot be blanked.
  load(writer(""));
  EXPECT_EQ(aspi.exec({0xA1, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).asc, 0x30);
}

TEST_F(RecorderLineForms, DatalessWrite12OverAGeneratedFirstPregap) {
  load(writer(""));
  // Lead-in, track 1 index 0 at -150 generated (mode 1, 0x14), index 1 at 0 (0x10: 2048 bytes),
  // lead-out at 10.
  Bytes sheet = {0x41, 0x00, 0x00, 0x01, 0, 0, 0, 0,   //
                 0x41, 0x01, 0x00, 0x14, 0, 0, 0, 0,   //
                 0x41, 0x01, 0x01, 0x10, 0, 0, 2, 0,   //
                 0x41, 0xAA, 0x01, 0x01, 0, 0, 2, 10};
  ASSERT_TRUE(aspi.exec({0x5D, 0, 0, 0, 0, 0, 0, 0, 32, 0}, Dir::Out, sheet.data(), 32).good());
  // A pregap block of the host is refused without data; so are blocks past the generated ones.
  EXPECT_EQ(aspi.exec({0xAA, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 151, 0, 0}, Dir::Out, nullptr, 0).asc, 0x24);
  ASSERT_TRUE(aspi.exec({0xAA, 0, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 0, 150, 0, 0}, Dir::Out, nullptr, 0).good());
  Bytes data(10 * 2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 3);
  ASSERT_TRUE(aspi.exec({0xAA, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0}, Dir::Out, data.data(), uint32_t(data.size())).good());
  ASSERT_TRUE(aspi.exec({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(discInformation()[2] & 0x03, 2) << "the run closed the disc";
  Bytes back(10 * 2048);
  ASSERT_TRUE(aspi.exec({0x28, 0, 0, 0, 0, 0, 0, 0, 10, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
  EXPECT_EQ(back, data);
}

}  // namespace
}  // namespace vor_spti_test

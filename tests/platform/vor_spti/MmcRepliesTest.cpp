// What the virtual drives answer to the MMC commands that identify a drive and its medium.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/vor_spti/CdSectorEncoder.h"
#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

// Sends raw MMC command blocks to a virtual drive and checks replies, sense codes and the command
// log byte by byte. The read helper serves the data-in commands, while writes and parameter lists
// go straight through exec. Many tests ask for a header first and size the second request by it.
// Mode pages, block length and disc contents persist in the drive between commands, so the later
// steps of a test depend on the earlier ones until a new scenario is loaded.
class MmcReplies : public VirtualDriveFixture {
 protected:
  // Success is expected unless the caller passes an outcome. The buffer starts zeroed and keeps
  // its full size, so the reply's own length field has to be consulted for how much of it is
  // valid.
  std::vector<uint8_t> read(const std::vector<uint8_t>& cdb, uint32_t length, CommandOutcome* outcome = nullptr,
                            uint8_t target = 0) {
    std::vector<uint8_t> buf(length);
    const CommandOutcome o = aspi.exec(0, target, cdb, Dir::In, buf.data(), length);
    if (outcome) *outcome = o;
    else EXPECT_TRUE(o.good()) << std::hex << int(cdb[0]) << " " << int(o.key) << "/" << int(o.asc);
    return buf;
  }
};

TEST_F(MmcReplies, InquiryCarriesTheScenarioIdentity) {
  const auto r = read({0x12, 0, 0, 0, 96, 0}, 96);
  EXPECT_EQ(r[0], 0x05);
  EXPECT_EQ(r[1] & 0x80, 0x80);
  // The additional length in byte 4 counts what follows it, so the full reply is 44 bytes although
  // 96 were allowed.
  EXPECT_EQ(r[4] + 5, 44);
  // Identity fields have fixed widths of 8, 16 and 4 characters and are filled up with spaces,
  // with no terminating zero.
  EXPECT_EQ(std::string(r.begin() + 8, r.begin() + 16), "EMUDRV  ");
  EXPECT_EQ(std::string(r.begin() + 16, r.begin() + 32), "DVDR WRITER     ");
  EXPECT_EQ(std::string(r.begin() + 32, r.begin() + 36), "1.23");
  CommandOutcome o;
  // Asks for a vital product data page; the drive answers 05/24, an invalid field in the command.
  read({0x12, 0x01, 0x80, 0, 96, 0}, 96, &o);
  EXPECT_EQ(o.aspiStatus, aspi_status::Error);
  EXPECT_EQ(o.key, 5);
  EXPECT_EQ(o.asc, 0x24);
}

TEST_F(MmcReplies, GetConfigurationHeaderThenWholeWithDvdRCurrent) {
  const auto header = read({0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 8);
  // The four-byte length does not count itself, hence the plus 4.
  const uint32_t length = be32(header.data()) + 4;
  EXPECT_EQ(be16(header.data() + 6), 0x0011);
  ASSERT_GT(length, 16u);
  const auto all = read({0x46, 0, 0, 0, 0, 0, 0, uint8_t(length >> 8), uint8_t(length), 0}, length);
  EXPECT_EQ(be32(all.data()) + 4, length);
  // Feature 0, the profile list, comes first; DVD-R is listed and current.
  EXPECT_EQ(be16(all.data() + 8), 0x0000);
  bool dvdRCurrent = false;
  // Byte 11 is the length of the profile list, which starts at 12. An entry takes four bytes: the
  // profile number in two, then a byte whose lowest bit marks it current.
  for (size_t at = 12; at < 12u + all[11]; at += 4)
    if (be16(all.data() + at) == 0x0011) dvdRCurrent = all[at + 2] & 1;
  EXPECT_TRUE(dvdRCurrent);
  // Descriptors run exactly to the end of the reply.
  size_t at = 8;
  while (at + 4 <= length) at += 4 + all[at + 3];
  // The walk steps by 4 bytes of descriptor head plus the length byte, so one wrong length would
  // make it end beside the reply's end.
  EXPECT_EQ(at, length);
}

TEST_F(MmcReplies, SingleFeaturesHaveTheLengthsTheLibraryAsksFor) {
  // atLeast counts the 8-byte reply header too, so 12 stands for a bare descriptor and 16 for one
  // with four bytes of data.
  struct Case {
    uint16_t feature;
    uint8_t target;
    uint32_t atLeast;
    bool current;
  };
  const Case cases[] = {
      {0x001F, 0, 12, true}, {0x0021, 0, 16, true},  {0x002F, 0, 16, true},  {0x002D, 1, 16, true},
      {0x002E, 1, 16, true}, {0x001E, 1, 12, true},  {0x0001, 0, 16, true},  {0x002C, 0, 16, false},
      {0x0026, 0, 12, false}, {0x0037, 0, 16, false}, {0x0020, 0, 24, false},
  };
  for (const Case& c : cases) {
    CommandOutcome o;
    // Request type 2 returns the one feature asked for, whether or not it is current; the generous
    // 255 bytes leave the drive to say how long it is.
    const auto r = read({0x46, 0x02, uint8_t(c.feature >> 8), uint8_t(c.feature), 0, 0, 0, 0, 255, 0}, 255, &o, c.target);
    ASSERT_TRUE(o.good()) << std::hex << c.feature;
    const uint32_t length = be32(r.data()) + 4;
    EXPECT_GE(length, c.atLeast) << std::hex << c.feature;
    EXPECT_EQ(be16(r.data() + 8), c.feature);
    // 8 bytes of header, 4 of descriptor head and the additional length must add up to the reply,
    // which shows that no second feature follows.
    EXPECT_EQ(length, 12u + r[11]) << std::hex << c.feature;
    EXPECT_EQ((r[10] & 1) != 0, c.current) << std::hex << c.feature;
  }
  // A feature the drive lacks: header only.
  const auto none = read({0x46, 0x02, 0x00, 0x40, 0, 0, 0, 0, 255, 0}, 255);
  // 4 is the part of the 8-byte header behind the length field, so no descriptor comes after it.
  EXPECT_EQ(be32(none.data()), 4u);
}

TEST_F(MmcReplies, ModeSenseGivesTheScenarioPageWithAndWithoutBlockDescriptors) {
  const char* ini =
      "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
      "[Adapter0.Target0]\nMedium=DVD-R\nImage=d.img\n"
      "Page2A=2A 1A 3F 37 F1 03 29 00 56 AA 01 00 08 00 56 AA 00 00 56 AA 56 AA 00 00 00 00 00 00\n";
  load(ini);
  // The same bytes as the Page2A key. The length byte 1A is 26, so with the two leading bytes the
  // page has 28.
  const uint8_t page[] = {0x2A, 0x1A, 0x3F, 0x37, 0xF1, 0x03, 0x29, 0x00, 0x56, 0xAA, 0x01, 0x00, 0x08, 0x00,
                          0x56, 0xAA, 0x00, 0x00, 0x56, 0xAA, 0x56, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  // Bit 0x08 of command byte 1 asks for no block descriptors. The reply is 8 + 8 + 28 = 44 bytes
  // without it and 8 + 28 = 36 with it.
  for (int dbd = 0; dbd <= 1; ++dbd) {
    const auto header = read({0x5A, uint8_t(dbd ? 0x08 : 0), 0x2A, 0, 0, 0, 0, 0, 8, 0}, 8);
    const uint32_t length = be16(header.data()) + 2;
    const uint32_t descriptors = be16(header.data() + 6);
    EXPECT_EQ(descriptors, dbd ? 0u : 8u);
    ASSERT_EQ(length, 8 + descriptors + sizeof page);
    const auto r = read({0x5A, uint8_t(dbd ? 0x08 : 0), 0x2A, 0, 0, 0, 0, 0, uint8_t(length), 0}, length);
    EXPECT_EQ(std::vector<uint8_t>(r.begin() + 8 + descriptors, r.end()), std::vector<uint8_t>(page, page + sizeof page));
  }
  for (uint8_t code : {0x05, 0x1D}) {
    const auto r = read({0x5A, 0x08, code, 0, 0, 0, 0, 0, 255, 0}, 255);
    // The mask drops the top bit of the page code byte, which says whether the page can be saved.
    EXPECT_EQ(r[8] & 0x3F, code);
    EXPECT_EQ(be16(r.data()) + 2u, 8u + r[9] + 2u);
  }
}

TEST_F(MmcReplies, ModeSenseTenWithoutBlockDescriptorsWhenTheScenarioSaysSo) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-R\nImage=c.img\n"
       "BlockDescriptors10=0\n");
  // Room for the 8-byte header and the first 22 bytes of the page, enough to find the page code at
  // offset 8.
  const auto r = read({0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 30, 0}, 30);
  EXPECT_EQ(be16(r.data() + 6), 0u) << "DBD clear, no descriptor all the same";
  EXPECT_EQ(r[8] & 0x3F, 0x2A);
  // The 6-byte form keeps its descriptor.
  const auto six = read({0x1A, 0, 0x2A, 0, 30, 0}, 30);
  // In the 4-byte header of the short form, byte 3 is the descriptor length.
  EXPECT_EQ(six[3], 8);
}

TEST_F(MmcReplies, TheBuiltInCapabilitiesPageWritesWhatTheProfilesList) {
  // writeBits is byte 3 of the page: 0x01 CD-R, 0x02 CD-RW, 0x04 test write, 0x10 DVD-R and 0x20
  // DVD-RAM. The CD lists give 0x07 and the DVD-R lists 0x14, and the longest list joins them with
  // 0x20 to 0x37.
  struct Case {
    const char* profiles;  // nullptr: no Profiles key
    uint8_t writeBits;
  } cases[] = {
      {nullptr, 0x37},
      {"0008,0010", 0x00},
      {"0008,0009", 0x07},
      {"000A", 0x07},
      {"0010,0011", 0x14},
      {"0013", 0x14},
      {"0014", 0x14},
      {"0012", 0x20},
      {"0008,0009,000A,0010,0011,0012,0014,001A,001B", 0x37},
      {"0040,0041,0043", 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profiles ? c.profiles : "no list");
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-R\nImage=c.img\n") +
         (c.profiles ? std::string("Profiles=") + c.profiles + "\n" : std::string()));
    const auto r = read({0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 30, 0}, 30);
    ASSERT_EQ(r[8] & 0x3F, 0x2A);
    EXPECT_EQ(r[8 + 2], 0x3F) << "the read bits stay";
    // The page follows the 8-byte header directly because the request turns block descriptors off.
    EXPECT_EQ(r[8 + 3], c.writeBits);
  }
}

TEST_F(MmcReplies, RefusesCommandsOutsideItsSetWithInvalidOpcode) {
  for (const std::vector<uint8_t>& cdb : std::vector<std::vector<uint8_t>>{
           {0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // a vendor opcode: 16 bytes
           {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}}) {  // READ(12)
    CommandOutcome o;
    read(cdb, 255, &o);
    EXPECT_EQ(o.aspiStatus, aspi_status::Error);
    EXPECT_EQ(o.key, 5);
    // 0x20 is the code for an unknown opcode; a known command with a bad field gets 0x24 instead.
    EXPECT_EQ(o.asc, 0x20) << std::hex << int(cdb[0]);
    EXPECT_EQ(o.ascq, 0);
  }
}

TEST_F(MmcReplies, ShortCdbIsRefusedBeforeItActs) {
  // The written block opens a session for the cut command to leave alone. The temporary buffer
  // lives until the end of the full expression, so its pointer is valid during exec.
  ASSERT_TRUE(aspi.exec(0, 0, {0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Dir::Out, std::vector<uint8_t>(2048).data(), 2048).good());
  // CLOSE SESSION cut to 3 bytes: refused, and the session stays open.
  const CommandOutcome o = aspi.exec({0x5B, 0, 2});
  EXPECT_EQ(o.key, 5);
  // The opcode is known, so the complaint is about the command's fields and not about the opcode.
  EXPECT_EQ(o.asc, 0x24);
  const auto di = read({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34);
  // Bits 2 and 3 hold the state of the last session; 1 is incomplete, so the short command closed
  // nothing.
  EXPECT_EQ((di[2] >> 2) & 3, 1) << "last session still incomplete";
  // The 12-byte form of a 10-byte command is fine.
  EXPECT_TRUE(aspi.exec({0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
}

TEST_F(MmcReplies, BlankDiscInformationAndInvisibleTrack) {
  const auto di = read({0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, 34);
  // The length field leaves out its own two bytes: 32 for a 34-byte reply, and 38 for the 40 bytes
  // of track information below.
  EXPECT_EQ(be16(di.data()), 32);
  EXPECT_EQ(di[2] & 0x03, 0);  // blank
  EXPECT_EQ(di[4], 1);
  // Address type 1 takes a track number, and 0xFF stands for the invisible or last track, which on
  // a blank disc is track 1.
  const auto ti = read({0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 40, 0}, 40);
  EXPECT_EQ(be16(ti.data()), 38);
  EXPECT_EQ(ti[2], 1);
  EXPECT_EQ(ti[7] & 0x01, 1);            // NWA valid
  EXPECT_EQ(be32(ti.data() + 12), 0u);   // NWA
  EXPECT_GT(be32(ti.data() + 16), 0u);   // free blocks
  CommandOutcome o;
  const auto toc = read({0x43, 0, 0, 0, 0, 0, 1, 0, 4, 0}, 4, &o);
  EXPECT_EQ(o.key, 5);  // no table of contents on a blank disc
}

// A DVD+RW never formatted has its first track all the same: blank, of the whole capacity, with
// no next writable address. By number, as the last track and by block 0 alike; no second one.
TEST_F(MmcReplies, ANeverFormattedDvdPlusRwHasOneBlankTrackOfItsCapacity) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD+RW\nCapacity=4096\n"
       "Image=plusrw.img\n");
  for (const uint8_t addressing : {uint8_t(0x01), uint8_t(0x00)}) {
    for (const uint8_t address : {uint8_t(1), uint8_t(0xFF)}) {
      // 0xFF is special only as a track number. Leaving it out for block addresses makes three
      // passes: track 1, track 0xFF and block 0.
      if (addressing == 0x00 && address == 0xFF) continue;
      // With address type 0 the field is a block address, so the 1 of the loop becomes block 0.
      const uint8_t lba = addressing == 0x00 ? 0 : address;
      SCOPED_TRACE(std::to_string(addressing) + " " + std::to_string(lba));
      const auto ti = read({0x52, addressing, 0, 0, 0, lba, 0, 0, 40, 0}, 40);
      EXPECT_EQ(be16(ti.data()), 38);
      EXPECT_EQ(ti[2], 1);                    // track 1
      EXPECT_EQ(ti[3], 1);                    // session 1
      EXPECT_EQ(ti[6] & 0x40, 0x40);          // blank
      EXPECT_EQ(ti[7] & 0x01, 0);             // no next writable address
      EXPECT_EQ(be32(ti.data() + 12), 0u);
      // Free blocks and track size both equal the scenario's Capacity, although the track has no
      // valid writable address.
      EXPECT_EQ(be32(ti.data() + 16), 4096u);  // free blocks
      EXPECT_EQ(be32(ti.data() + 24), 4096u);  // track size
    }
  }
  CommandOutcome o;
  read({0x52, 0x01, 0, 0, 0, 2, 0, 0, 40, 0}, 40, &o);
  EXPECT_EQ(o.key, 5) << "no second track";
  // Formatted, the disc is one track of data as before.
  ASSERT_TRUE(aspi.exec({0x04, 0x11, 0, 0, 0, 0}, Dir::Out,
                        std::vector<uint8_t>{0, 0, 0, 8, 0, 0, 0x10, 0, 0x26 << 2, 0, 0, 0}.data(), 12)
                  .good());
  // The format descriptor above asked for 0x1000 = 4096 blocks, the whole capacity.
  const auto ti = read({0x52, 0x01, 0, 0, 0, 1, 0, 0, 40, 0}, 40);
  EXPECT_EQ(ti[6] & 0x40, 0) << "no longer blank";
}

TEST_F(MmcReplies, TrackInformationGivesEachDataTracksMode) {
  // The tracks lie in the image one after another at their own block sizes, so track 2 begins at
  // byte 4096 and track 3 at 4096 + 4672 = 8768.
  folder.writeBytes("mixed.img", std::vector<uint8_t>(2 * 2048 + 2 * 2336 + 2 * 2352, 0));
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=mixed.img\nTracks=3\n"
       "[Adapter0.Target0.Track1]\nStart=0\nSize=2\nType=data\n"
       "[Adapter0.Target0.Track2]\nStart=2\nSize=2\nType=mode2\nBlockSize=2336\n"
       "[Adapter0.Target0.Track3]\nStart=4\nSize=2\nType=audio\nBlockSize=2352\n");
  struct Case {
    // trackMode is the control nibble, where 0x04 marks a data track; dataMode is 1 or 2 for data
    // and 0 for audio.
    uint8_t track, trackMode, dataMode;
  };
  for (const Case& c : {Case{1, 0x04, 1}, Case{2, 0x04, 2}, Case{3, 0x00, 0}}) {
    const auto ti = read({0x52, 0x01, 0, 0, 0, c.track, 0, 0, 40, 0}, 40);
    ASSERT_EQ(ti.size(), 40u) << int(c.track);
    EXPECT_EQ(ti[5] & 0x0F, c.trackMode) << "track " << int(c.track);
    EXPECT_EQ(ti[6] & 0x0F, c.dataMode) << "track " << int(c.track);
  }
}

TEST_F(MmcReplies, OversizedReadOfRawSectorSizeIsAcceptedOrRefusedAsConfigured) {
  folder.writeBytes("rom.iso", std::vector<uint8_t>(16 * 2048, 0x5A));
  struct Case {
    const char* setting;
    bool accepted;
  };
  for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-ROM\nImage=rom.iso\n"
                     "AcceptOversizedRead=") + c.setting + "\n");
    CommandOutcome o;
    // The command asks for four blocks, 8192 bytes on a DVD, but the buffer is announced as 4 *
    // 2352 = 9408 bytes. That mismatch is what the setting rules on.
    const auto r = read({0x28, 0, 0, 0, 0, 2, 0, 0, 4, 0}, 4 * 2352, &o);
    EXPECT_EQ(o.good(), c.accepted) << c.setting;
    if (c.accepted) {
      // The last byte of the fourth 2048-byte block; what follows it in the buffer is left
      // unchecked.
      EXPECT_EQ(r[4 * 2048 - 1], 0x5A);
    } else {
      EXPECT_EQ(o.key, 5);
    }
    read({0x28, 0, 0, 0, 0, 2, 0, 0, 4, 0}, 4 * 2048);  // the exact size always works
  }
  CommandOutcome o;
  // The image has 16 blocks, 0 to 15, so block 16 is the first one outside.
  read({0x28, 0, 0, 0, 0, 16, 0, 0, 1, 0}, 2048, &o);
  EXPECT_EQ(o.key, 5);
  EXPECT_EQ(o.asc, 0x21);  // beyond the end of the disc
}

// A pressed disc's image stays open to other programs, as a host reads the very file it
// made while a drive holds it; a recordable medium's image is the drive's alone.
TEST_F(MmcReplies, APressedDiscsImageCanBeReadByOthersMeanwhile) {
  folder.writeBytes("rom.iso", std::vector<uint8_t>(16 * 2048, 0x5A));
  struct Case {
    const char* target;
    const char* file;
    bool shared;
  };
  for (const Case& c : {Case{"Medium=DVD-ROM\nImage=rom.iso\n", "rom.iso", true},
                        Case{"Medium=DVD-R\nStatus=blank\nImage=dvdr.img\n", "dvdr.img", false}}) {
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\n") + c.target);
    // The way the library's file streams open a file to read it.
    HANDLE other = CreateFileA(folder.file(c.file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(other != INVALID_HANDLE_VALUE, c.shared) << c.target;
    if (other != INVALID_HANDLE_VALUE) {
      std::vector<uint8_t> head(2048);
      DWORD got = 0;
      EXPECT_TRUE(ReadFile(other, head.data(), 2048, &got, nullptr) && got == 2048 && head[2047] == 0x5A);
      CloseHandle(other);
    }
  }
  // The drive still reads its disc.
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=DVD-ROM\nImage=rom.iso\n");
  // Block 15 is the last on the disc; reading it after the other handle is closed shows that the
  // image is still usable.
  EXPECT_EQ(read({0x28, 0, 0, 0, 0, 15, 0, 0, 1, 0}, 2048)[0], 0x5A);
}

TEST_F(MmcReplies, ImmediateOperationsReportProgressForTheConfiguredPolls) {
  // polls is both the ImmediatePolls setting and the number of TEST UNIT READY commands that must
  // report the work as unfinished. ascq tells a running format (04) from another operation in
  // progress (07).
  struct Case {
    const char* what;
    const char* medium;
    int polls;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> data;
    uint8_t ascq;
  };
  // The immediate bit of FORMAT UNIT is in this list (0x02 in byte 1); BLANK and CLOSE SESSION
  // carry theirs in byte 1 of the command.
  const std::vector<uint8_t> format = {0, 0x02, 0, 8, 0, 0, 0, 0, 0x26 << 2, 0, 0, 0};
  const Case cases[] = {
      {"BLANK", "DVD-RW", 3, {0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0x07},
      {"FORMAT UNIT", "DVD+RW", 2, {0x04, 0x11, 0, 0, 0, 0}, format, 0x04},
      {"CLOSE SESSION", "DVD-R", 1, {0x5B, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0}, {}, 0x07},
  };
  for (const Case& c : cases) {
    load(std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nImage=") + c.medium +
         ".img\nMedium=" + c.medium + "\nImmediatePolls=" + std::to_string(c.polls) + "\n");
    // A session needs something written before it can be closed, so this case writes one block
    // first.
    if (c.cdb[0] == 0x5B) {
      std::vector<uint8_t> block(2048);
      ASSERT_TRUE(aspi.exec({0x2A, 0, 0, 0, 0, 0, 0, 0, 1, 0}, Dir::Out, block.data(), 2048).good());
    }
    std::vector<uint8_t> data = c.data;
    // The command itself returns good at once; the progress is seen only through the polls that
    // follow.
    ASSERT_TRUE(aspi.exec(c.cdb, data.empty() ? Dir::None : Dir::Out, data.data(), static_cast<uint32_t>(data.size())).good())
        << c.what;
    uint16_t last = 0;
    for (int poll = 0; poll < c.polls; ++poll) {
      const CommandOutcome o = aspi.exec({0x00, 0, 0, 0, 0, 0});
      ASSERT_EQ(o.aspiStatus, aspi_status::Error) << c.what << " poll " << poll;
      EXPECT_EQ(o.key, 2) << c.what;
      EXPECT_EQ(o.asc, 0x04) << c.what;
      EXPECT_EQ(o.ascq, c.ascq) << c.what;
      EXPECT_TRUE(o.sksv) << c.what;
      // Progress must rise from poll to poll, and since the comparison starts at zero the first
      // poll already has to report some.
      EXPECT_GT(o.progress, last) << c.what;
      last = o.progress;
    }
    // One poll more than configured finds the drive ready.
    EXPECT_TRUE(aspi.exec({0x00, 0, 0, 0, 0, 0}).good()) << c.what;
  }
}

TEST_F(MmcReplies, ModeSelectKeepsThePageAndRefusesConfiguredWriteModes) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
       "[Adapter0.Target0]\nMedium=CD-R\nImage=c.img\nRefuseWriteModes=3/1,3/3\n");
  auto page05 = read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255);
  // Cuts the 255-byte buffer down to the reply's real size, as the length field leaves out its own
  // two bytes.
  const uint32_t length = be16(page05.data()) + 2;
  page05.resize(length);
  struct Case {
    uint8_t writeType, blockType;
    bool accepted;
  };
  // The pairs are write type and block type. 3/1 and 3/3 are the ones the scenario refuses; the
  // accepted cases around them show that a refusal does not block later lists.
  for (const Case& c : {Case{2, 8, true}, Case{3, 1, false}, Case{3, 3, false}, Case{1, 8, true}}) {
    std::vector<uint8_t> data = page05;
    // The mode data length is reserved in a list sent to the drive, so it goes back as zero.
    data[0] = data[1] = 0;
    data[8] = 0x05;
    // Replaces the write type in the low four bits and clears the flags in bits 4 to 6; only the
    // top bit is carried over.
    data[10] = uint8_t((data[10] & 0x80) | c.writeType);
    data[12] = uint8_t((data[12] & 0xF0) | c.blockType);
    const CommandOutcome o = aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(length), 0}, Dir::Out, data.data(), length);
    EXPECT_EQ(o.good(), c.accepted) << int(c.writeType) << "/" << int(c.blockType);
    if (!c.accepted) {
      EXPECT_EQ(o.asc, 0x26);
    }
    const auto now = read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255);
    // After a refusal the drive must still hold write type 1, which it has from the start or from
    // the step below.
    EXPECT_EQ(now[10] & 0x0F, c.accepted ? c.writeType : 1) << "kept after " << int(c.writeType);
    if (c.accepted && c.writeType == 2) {
      // Puts write type 1 back after the accepted 2, because the refused cases that follow compare
      // against 1.
      data[10] = 1;
      ASSERT_TRUE(aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(length), 0}, Dir::Out, data.data(), length).good());
    }
  }
  // A parameter list as long as the mode data length field (two bytes short of the data) still
  // selects the page's leading fields.
  std::vector<uint8_t> data = page05;
  data[0] = data[1] = 0;
  data[8] = 0x05;
  data[10] = uint8_t((data[10] & 0x80) | 2);
  const uint32_t cut = length - 2;
  // The list stops two bytes before the page's end, yet the write type in byte 10 lies well inside
  // it and must take effect.
  EXPECT_TRUE(aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(cut), 0}, Dir::Out, data.data(), cut).good());
  EXPECT_EQ(read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255)[10] & 0x0F, 2);
}

TEST_F(MmcReplies, AStrictDriveRefusesAModeSelectWhoseListCarriesTheModeDataLength) {
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=2\n"
       "[Adapter0.Target0]\nMedium=CD-R\nImage=c0.img\nStrictModeSelect=1\n"
       "[Adapter0.Target1]\nMedium=CD-R\nImage=c1.img\n");
  struct Case {
    const char* what;
    uint8_t target;
    bool six;           // MODE SELECT(6), else (10)
    bool lengthKept;    // the list carries the mode data length that MODE SENSE reported
    bool accepted;
  };
  const Case cases[] = {
      {"strict, (10), length kept", 0, false, true, false}, {"strict, (10), length zero", 0, false, false, true},
      {"strict, (6), length kept", 0, true, true, false},   {"strict, (6), length zero", 0, true, false, true},
      {"lenient, (10), length kept", 1, false, true, true}, {"lenient, (6), length kept", 1, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Back to track-at-once, so that each case shows whether its own list was taken.
    auto reset = read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255, nullptr, c.target);
    const uint32_t full = be16(reset.data()) + 2;
    reset.resize(full);
    reset[0] = reset[1] = 0;
    reset[10] = uint8_t((reset[10] & 0xF0) | 1);
    ASSERT_TRUE(aspi.exec(0, c.target, {0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(full), 0}, Dir::Out, reset.data(), full)
                    .good());

    // Session-at-once in the mode data as the drive reported it, header and all.
    std::vector<uint8_t> data;
    size_t page = 0;
    std::vector<uint8_t> cdb;
    if (c.six) {
      data = read({0x1A, 0x08, 0x05, 0, 255, 0}, 255, nullptr, c.target);
      // The length here is a single byte that does not count itself, hence plus 1. The short
      // form's header has 4 bytes and the long form's 8, which sets where the page begins.
      data.resize(data[0] + 1u);
      // With a zero length the "kept" and "zero" cases would send the same list and prove nothing.
      ASSERT_NE(data[0], 0);
      if (!c.lengthKept) data[0] = 0;
      page = 4;
      cdb = {0x15, 0x10, 0, 0, uint8_t(data.size()), 0};
    } else {
      data = read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255, nullptr, c.target);
      data.resize(be16(data.data()) + 2u);
      if (!c.lengthKept) data[0] = data[1] = 0;
      page = 8;
      cdb = {0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(data.size()), 0};
    }
    ASSERT_EQ(data[page] & 0x3F, 0x05);
    // Clears the savable bit that MODE SENSE may set in the page code, as it is reserved in MODE
    // SELECT. That leaves the length field as the difference between the cases.
    data[page] &= 0x7F;
    data[page + 2] = uint8_t((data[page + 2] & 0xF0) | 2);
    const CommandOutcome o = aspi.exec(0, c.target, cdb, Dir::Out, data.data(), uint32_t(data.size()));
    EXPECT_EQ(o.good(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(o.key, 5);
      EXPECT_EQ(o.asc, 0x26);
      EXPECT_EQ(o.ascq, 0x00);
    }
    const auto now = read({0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, 255, 0}, 255, nullptr, c.target);
    // The write type is 2 if the list was taken, or still the 1 of the reset if it was refused.
    EXPECT_EQ(now[10] & 0x0F, c.accepted ? 2 : 1);
  }
}

TEST_F(MmcReplies, InjectedSenseAndUnitAttentionAreReportedAndLogged) {
  // The fault is tied to opcode 0x55, so the next MODE SELECT(10) reports 06/2A/01, a unit
  // attention for changed mode parameters.
  FaultSpec ua;
  ua.opcode = 0x55;
  ua.kind = FaultKind::Sense;
  ua.key = 6;
  ua.asc = 0x2A;
  ua.ascq = 0x01;
  ASSERT_TRUE(aspi.injectFault(0, 0, ua));
  // An 8-byte header and a 56-byte page: two leading bytes plus the page length 0x36 = 54.
  std::vector<uint8_t> data(8 + 56, 0);
  data[8] = 0x05;
  data[9] = 0x36;
  const CommandOutcome o = aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(data.size()), 0}, Dir::Out, data.data(),
                                     static_cast<uint32_t>(data.size()));
  EXPECT_EQ(o.key, 6);
  EXPECT_EQ(o.asc, 0x2A);
  // 0x70 marks fixed-format sense for the current command.
  EXPECT_EQ(o.sense[0], 0x70);
  // REQUEST SENSE fetches the same condition again as ordinary data, with the key in byte 2 and
  // the additional code in byte 12.
  const auto sense = read({0x03, 0, 0, 0, 18, 0}, 18);
  EXPECT_EQ(sense[2] & 0x0F, 6);
  EXPECT_EQ(sense[12], 0x2A);

  const int n = aspi.logCount();
  ASSERT_GE(n, 2);
  LogEntry e{};
  // The REQUEST SENSE above was logged as well, at n - 1, so the MODE SELECT is the entry before
  // it. Another command in between would move this index.
  ASSERT_TRUE(aspi.logEntry(n - 2, &e));
  EXPECT_EQ(e.opcode, 0x55);
  EXPECT_EQ(e.status, 2);
  EXPECT_EQ(e.senseKey, 6);
  EXPECT_EQ(e.dataOutLength, data.size());
  auto dataOut = reinterpret_cast<int(__cdecl*)(int, int, int, uint8_t*, int)>(
      reinterpret_cast<void*>(aspi.proc("VorSpti_GetLogDataOut")));
  std::vector<uint8_t> kept(data.size());
  // The log keeps the bytes sent even though the command failed, and the call returns how many
  // there were.
  EXPECT_EQ(dataOut(0, 0, n - 2, kept.data(), static_cast<int>(kept.size())), static_cast<int>(data.size()));
  EXPECT_EQ(kept, data);
}

TEST_F(MmcReplies, PerformanceAndStructures) {
  // Type 3 asks for write speeds, at most ten descriptors of 16 bytes behind an 8-byte header.
  const auto perf = read({0xAC, 0, 0, 0, 0, 0, 0, 0, 0, 10, 3, 0}, 8 + 16 * 10);
  // The length field counts the four header bytes after it, so they come off first: a value of 20
  // means one descriptor.
  const uint32_t n = (be32(perf.data()) - 4) / 16;
  EXPECT_GE(n, 1u);
  EXPECT_LE(n, 10u);
  EXPECT_GT(be32(perf.data() + 8 + 12), 0u);  // a write speed
  const auto pfi = read({0xAD, 0, 0, 0, 0, 0, 0, 0x00, 0x08, 0x04, 0, 0}, 2052);
  // 2052 is the 4-byte header and 2048 bytes of structure, and the length field holds 2050.
  EXPECT_EQ(be16(pfi.data()) + 2, 2052);
  EXPECT_EQ(pfi[4] >> 4, 2);  // DVD-R book type
  struct Structure {
    uint8_t format;
    uint32_t atLeast;
  };
  // atLeast includes the 4-byte header. The allocation is first 4 bytes, then the full length that
  // the header gave.
  for (const Structure& st : {Structure{0x03, 68}, Structure{0x0E, 44}, Structure{0x11, 260}, Structure{0x20, 12},
                              Structure{0x21, 12}}) {
    const auto header = read({0xAD, 0, 0, 0, 0, 0, 0, st.format, 0, 4, 0, 0}, 4);
    const uint32_t length = be16(header.data()) + 2u;
    EXPECT_GE(length, st.atLeast) << std::hex << int(st.format);
    const auto whole = read({0xAD, 0, 0, 0, 0, 0, 0, st.format, uint8_t(length >> 8), uint8_t(length), 0, 0}, length);
    if (st.format == 0x0E) {
      EXPECT_EQ(whole[20], 3);
    } else if (st.format == 0x11) {
      // First and last block are both inclusive, hence the plus one.
      EXPECT_EQ(be32(whole.data() + 12) - be32(whole.data() + 8) + 1, 2298496u) << "ADIP capacity";
    } else if (st.format == 0x20) {
      EXPECT_EQ(whole[4] & 0x80, 0) << "a blank disc's layer boundary can still move";
    }
  }
  const auto buffer = read({0x5C, 0x01, 0, 0, 0, 0, 0, 0, 12, 0}, 12);
  // Bit 0 of command byte 1 asked for blocks instead of bytes, and the same bit in byte 3 of the
  // reply confirms it.
  EXPECT_EQ(buffer[3] & 0x01, 1) << "answered in blocks";
  CommandOutcome o;
  read({0xAD, 0x01, 0, 0, 0, 0, 0, 0x00, 0, 64, 0, 0}, 64, &o);
  EXPECT_EQ(o.key, 5);  // BD structure of a DVD
}

TEST_F(MmcReplies, ModeTwoTracksReadAtTheirBlockLengths) {
  // Two stored 2336-byte blocks: a Form 1 sector (sub-header byte 2 = 08h) and a Form 2 one.
  std::vector<uint8_t> image(2 * 2336, 0);
  for (int b = 0; b < 2; ++b) {
    uint8_t* block = image.data() + b * 2336;
    // The 4-byte sub-header is stored twice, so its third byte is at 2 and again at 6. Bit 0x20 in
    // it marks Form 2; user data starts at byte 8.
    block[2] = block[6] = b ? 0x20 : 0x08;
    for (int i = 8; i < 2336; ++i) block[i] = uint8_t(i + b);
  }
  folder.writeBytes("m2.img", image);
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=m2.img\n"
       "Tracks=1\n[Adapter0.Target0.Track1]\nStart=0\nSize=2\nType=mode2\nBlockSize=2336\n");
  // Sends a header and one 8-byte block descriptor without any page. The block length is the
  // descriptor's last three bytes: 2336 is 00 09 20. The drive keeps it for the READ(10) commands
  // that follow.
  auto selectBlockLength = [&](uint32_t length) {
    std::vector<uint8_t> data(16, 0);
    data[7] = 8;  // one block descriptor
    data[13] = uint8_t(length >> 16);
    data[14] = uint8_t(length >> 8);
    data[15] = uint8_t(length);
    return aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, 16, 0}, Dir::Out, data.data(), 16);
  };
  CommandOutcome o;
  ASSERT_TRUE(selectBlockLength(2336).good());
  const auto whole = read({0x28, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 2 * 2336);
  // At 2336 bytes a block comes back as stored, sub-header included, and the form does not matter.
  EXPECT_EQ(whole, image);
  ASSERT_TRUE(selectBlockLength(2048).good());
  const auto form1 = read({0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 2048);
  // At 2048 bytes the read skips the 8 bytes of sub-header and stops before the check bytes.
  EXPECT_EQ(form1, std::vector<uint8_t>(image.begin() + 8, image.begin() + 8 + 2048));
  read({0x28, 0, 0, 0, 0, 1, 0, 0, 1, 0}, 2048, &o);
  EXPECT_EQ(o.key, 5);
  EXPECT_EQ(o.asc, 0x64) << "a Form 2 sector has no 2048 bytes";
  // A length that fits no sector layout is refused when it is selected, before any read.
  EXPECT_EQ(selectBlockLength(2000).key, 5);
}


// x * y in GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1, the field of the sectors' P and Q parity.
uint8_t gfMul(uint8_t x, uint8_t y) {
  // Adds x for each set bit of y while x doubles; a carry out of bit 7 is folded back with 0x1D.
  // For 0x80 times 2, the doubled x is 0x1D, and so is the result.
  uint8_t r = 0;
  for (; y; y >>= 1) {
    if (y & 1) r ^= x;
    x = uint8_t((x << 1) ^ ((x & 0x80) ? 0x1D : 0));
  }
  return r;
}

// The EDC is stored low byte first, unlike the big-endian numbers in the command replies.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

TEST_F(MmcReplies, ModeTwoTracksOfOneFormCarryTheirSubHeaderAndCheckBytes) {
  // Track 1: two form 1 sectors of the same user data; track 2: two form 2 sectors.
  std::vector<uint8_t> image(2 * 2048 + 2 * 2324);
  // The first 4096 bytes repeat after 2048, so both Form 1 sectors hold the same data, which the
  // parity comparison below needs. The rest follows another pattern.
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i < 4096 ? i % 2048 * 7 : i * 13 + 1);
  folder.writeBytes("forms.img", image);
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=forms.img\n"
       "Tracks=2\n[Adapter0.Target0.Track1]\nStart=0\nSize=2\nType=mode2\nForm=1\n"
       "[Adapter0.Target0.Track2]\nStart=2\nSize=2\nType=mode2\nForm=2\nBlockSize=2324\n");
  const uint8_t* form1User = image.data();
  const uint8_t* form2User = image.data() + 2 * 2048 + 2324;  // the track's second block

  // Flags 0xF8 ask for sync, headers, user data and check bytes, the full 2352 bytes of a sector.
  const auto raw = read({0xBE, 0, 0, 0, 0, 0, 0, 0, 2, 0xF8, 0, 0}, 2 * 2352);
  // Block 0 lies at minute 0, second 2, frame 0, since addresses start 150 frames in; the last
  // byte is the mode.
  const uint8_t header[] = {0x00, 0x02, 0x00, 0x02};
  EXPECT_EQ(std::memcmp(raw.data() + 12, header, 4), 0);
  const uint8_t subHeader1[] = {0, 0, 0x08, 0, 0, 0, 0x08, 0};
  EXPECT_EQ(std::memcmp(raw.data() + 16, subHeader1, 8), 0);
  EXPECT_EQ(std::memcmp(raw.data() + 24, form1User, 2048), 0);
  // The EDC covers the 8 sub-header bytes and 2048 data bytes from offset 16, and is stored right
  // behind them at 2072.
  EXPECT_EQ(le32(raw.data() + 2072), CdSectorEncoder::edc(raw.data() + 16, 2056)) << "EDC over sub-header and data";
  // The parity treats the header as zero: the same data at the next address has the same parity.
  EXPECT_EQ(std::memcmp(raw.data() + 2076, raw.data() + 2352 + 2076, 276), 0);
  // Every P code word (a column of 24 data and 2 parity symbols) has zero syndromes.
  std::vector<uint8_t> area(raw.begin() + 12, raw.begin() + 2352);
  // The header is zeroed here too; with its real bytes in place the syndromes of the first columns
  // would not vanish.
  std::fill(area.begin(), area.begin() + 4, 0);
  // 26 rows of 86 bytes: 24 rows reach from the header to offset 2076, the last two are the P
  // parity.
  for (int column = 0; column < 86; ++column) {
    uint8_t s0 = 0, s1 = 0;
    for (int i = 0; i < 26; ++i) {
      const uint8_t v = area[i * 86 + column];
      s0 ^= v;
      // s0 is the plain sum of the column, s1 the same column evaluated as a polynomial at 2 by
      // Horner's rule. Both are zero for an intact code word.
      s1 = uint8_t(gfMul(s1, 2) ^ v);
    }
    ASSERT_EQ(s0, 0) << "column " << column;
    ASSERT_EQ(s1, 0) << "column " << column;
  }

  const auto raw2 = read({0xBE, 0, 0, 0, 0, 3, 0, 0, 1, 0xF8, 0, 0}, 2352);
  EXPECT_EQ(raw2[15], 2);
  EXPECT_EQ(raw2[18], 0x20);
  EXPECT_EQ(raw2[22], 0x20);
  EXPECT_EQ(std::memcmp(raw2.data() + 24, form2User, 2324), 0);
  // Form 2 has 2324 data bytes, so the EDC covers 8 + 2324 = 2332 bytes and sits at 16 + 2332 =
  // 2348.
  EXPECT_EQ(le32(raw2.data() + 2348), CdSectorEncoder::edc(raw2.data() + 16, 2332));

  // Expected sector types 4 and 5 (CDB byte 1 = 10h, 14h) take the track of their form only;
  // the fields come in sector order (sub-header, user data, EDC/ECC); form 2's user data holds
  // its 4 spare EDC bytes.
  struct Case {
    // select picks the fields: 0x40 sub-header, 0x10 user data, 0x08 check bytes. On Form 1, 0x58
    // gives 8 + 2048 + 280 = 2336 bytes from offset 16; on Form 2, 0x50 gives 8 + 2328, which is
    // the same 2336.
    uint8_t lba, byte1, select;
    uint32_t bytes;
    int from;  // offset in the raw sector of what is returned; -1: refused with 05/64/00
  };
  const Case cases[] = {
      {0, 0x10, 0x10, 2048, 24},  {0, 0x14, 0x10, 2328, -1}, {2, 0x14, 0x10, 2328, 24},
      {2, 0x10, 0x10, 2048, -1},  {0, 0x10, 0x58, 2336, 16}, {3, 0x14, 0x58, 2336, 16},
      {0, 0x0C, 0x10, 2336, 16},  {1, 0x00, 0x10, 2048, 24}, {3, 0x00, 0x10, 2328, 24},
      {3, 0x14, 0x50, 2336, 16},
  };
  for (const Case& c : cases) {
    CommandOutcome o;
    const auto got = read({0xBE, c.byte1, 0, 0, 0, c.lba, 0, 0, 1, c.select, 0, 0}, c.bytes, &o);
    // Reads the same block raw, as the reference from which the expected slice is taken.
    const auto whole = read({0xBE, 0, 0, 0, 0, c.lba, 0, 0, 1, 0xF8, 0, 0}, 2352);
    if (c.from < 0) {
      EXPECT_EQ(o.key, 5) << int(c.lba) << " " << int(c.byte1);
      EXPECT_EQ(o.asc, 0x64) << int(c.lba) << " " << int(c.byte1);
    } else {
      ASSERT_TRUE(o.good()) << int(c.lba) << " " << int(c.byte1);
      EXPECT_EQ(std::memcmp(got.data(), whole.data() + c.from, c.bytes), 0) << int(c.lba) << " " << int(c.byte1);
    }
  }

  // READ (10): form 1 user data at 2048 bytes, form 2 refused there and read at 2324.
  EXPECT_EQ(read({0x28, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 4096), std::vector<uint8_t>(image.begin(), image.begin() + 4096));
  CommandOutcome o;
  read({0x28, 0, 0, 0, 0, 2, 0, 0, 1, 0}, 2048, &o);
  EXPECT_EQ(o.asc, 0x64);
  std::vector<uint8_t> descriptor(16, 0);
  descriptor[7] = 8;
  // 2324 is 0x0914, so the low two bytes of the block length are 09 and 14.
  descriptor[14] = 2324 >> 8;
  descriptor[15] = 2324 & 0xFF;
  ASSERT_TRUE(aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, 16, 0}, Dir::Out, descriptor.data(), 16).good());
  EXPECT_EQ(read({0x28, 0, 0, 0, 0, 2, 0, 0, 2, 0}, 2 * 2324), std::vector<uint8_t>(image.begin() + 4096, image.end()));
  // The selected length still holds, so now the Form 1 track is the one that does not fit.
  read({0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 2324, &o);
  EXPECT_EQ(o.asc, 0x64) << "a form 1 sector has no 2324 bytes";
}

TEST_F(MmcReplies, ScenarioFormsBelongToModeTwoTracksOnly) {
  // In turn: a form on a track that is not mode 2, a form other than 1 or 2, and two block sizes
  // that disagree with the form, as Form 1 is stored here in 2048 bytes and Form 2 in 2324.
  for (const char* track : {"Type=data\nForm=1\n", "Type=mode2\nForm=3\n", "Type=mode2\nForm=1\nBlockSize=2336\n",
                            "Type=mode2\nForm=2\nBlockSize=2048\n"}) {
    folder.writeBytes("f.img", std::vector<uint8_t>(4096));
    // The case's keys are appended last so that they fall into the Track1 section.
    const std::string ini = std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\n"
                                        "Medium=CD-ROM\nImage=f.img\nTracks=1\n[Adapter0.Target0.Track1]\nSize=1\n") +
                            track;
    EXPECT_FALSE(aspi.loadScenario(folder.write("bad.ini", ini))) << track;
  }
}

}  // namespace
}  // namespace vor_spti_test

// The vendor command sets of older recorders: the scenario key that chooses one per target,
// their opcodes and CDB lengths, reply bytes from the scenario, the 6-byte mode commands with
// their vendor pages, raw writing with sub-channel, writes at the drive's position, and the
// log kept whole for long data out.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;
using Bytes = std::vector<uint8_t>;

// Builds the ini text for one adapter with one drive. `extra` follows the CommandSet line inside
// the target's own section, so it can add keys such as ReplyEE or Capacity. No newline is put
// after `medium` or `extra`, so both must end their own lines. A `medium` passed in replaces the
// default as a whole, its Status line included.
std::string scenarioWith(const std::string& set, const std::string& extra = "",
                         const std::string& medium = "Medium=CD-R\nStatus=blank\n") {
  return "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\nMaxTransfer=65536\n"
         "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=OLD WRITER\nImage=cd.img\n" + medium +
         "CommandSet=" + set + "\n" + extra;
}

// Big-endian bytes of the low 32 bits. The cast wraps, so addresses before block 0 come out in
// two's complement: -150 gives FF FF FF 6A.
Bytes be32Bytes(int64_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
}

// WRITE(10): the address in bytes 2 to 5, the block count in bytes 7 and 8. `lba` may be negative,
// for the lead-in and the first pregap.
Bytes write10(int64_t lba, uint32_t blocks) {
  const Bytes a = be32Bytes(lba);
  return {0x2A, 0, a[0], a[1], a[2], a[3], 0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
}

class VendorSets : public VirtualDriveFixture {
 protected:
  // Nothing is loaded here; each test calls load itself with the command set it needs.
  void SetUp() override {}
  // Fetches the data out kept for log entry `index`. The result is resized to the count the call
  // returns, so its size tells a test how much was kept. The cast must match the exported
  // function's signature and calling convention, as the compiler cannot check it.
  Bytes dataOut(int index, int size) {
    Bytes bytes(size_t(size), 0);
    auto f = reinterpret_cast<int(__cdecl*)(int, int, int, uint8_t*, int)>(
        reinterpret_cast<void*>(aspi.proc("VorSpti_GetLogDataOut")));
    bytes.resize(size_t(f(0, 0, index, bytes.data(), size)));
    return bytes;
  }
  // True only when the call returns 1. No size goes with `out`, so the caller has to provide
  // enough room; the test below uses 16 bytes.
  bool subChannel(int lba, uint8_t* out) {
    auto f = reinterpret_cast<int(__cdecl*)(int, int, int, uint8_t*)>(
        reinterpret_cast<void*>(aspi.proc("VorSpti_GetSubChannel")));
    return f(0, 0, lba, out) == 1;
  }
  // A failed ASSERT_EQ leaves only this helper: the failure is recorded, but the calling test runs
  // on.
  void keepDataOut(int bytes) {
    auto f = reinterpret_cast<int(__cdecl*)(int, int, int)>(
        reinterpret_cast<void*>(aspi.proc("VorSpti_SetLogDataOutLimit")));
    ASSERT_EQ(f(0, 0, bytes), 1);
  }
};

// Each case loads its own scenario, sends the opcode at its full length, then sends the same CDB
// cut short and expects sense 5/24.
TEST_F(VendorSets, EachSetTakesItsOwnOpcodesWithTheirLengthsAndRefusesShorterOnes) {
  struct Case {
    const char* set;
    uint8_t opcode;
    size_t length;
  };
  uint8_t buffer[64] = {};
  for (const Case& c : {Case{"ims", 0xE2, 10}, Case{"ims", 0xEE, 10}, Case{"jvc", 0xB3, 12}, Case{"jvc", 0xE4, 12},
                        Case{"teac", 0xEC, 12}, Case{"jvc", 0xE7, 10}, Case{"sony", 0xF6, 6}, Case{"sony", 0xF0, 10},
                        Case{"yamaha", 0xE2, 10}, Case{"yamaha", 0xE6, 10}, Case{"ro1420", 0xE2, 10},
                        Case{"ro1420", 0xEE, 10}, Case{"mp6200a", 0xEE, 12}, Case{"mp6200s", 0xEE, 10}}) {
    load(scenarioWith(c.set));
    Bytes cdb(c.length, 0);
    cdb[0] = c.opcode;
    if (c.opcode == 0xE2 || c.opcode == 0xEE) cdb[8] = 4;
    const Dir dir = cdb[8] ? Dir::In : Dir::None;
    EXPECT_TRUE(aspi.exec(cdb, dir, buffer, cdb[8]).good()) << c.set << " " << std::hex << int(c.opcode);
    // Two bytes fewer turns 12 into 10 and 10 into 8, so a 12-byte command in a 10-byte form
    // counts as short too. At 8 bytes there is no byte 8 left to read, and the transfer length
    // becomes 0.
    cdb.resize(c.length - 2);
    const CommandOutcome o = aspi.exec(cdb, dir, buffer, cdb.size() > 8 ? cdb[8] : 0);
    EXPECT_EQ(o.key, 5) << c.set << " " << std::hex << int(c.opcode);
    EXPECT_EQ(o.asc, 0x24);
    LogEntry e{};
    // The newest entry is at logCount() - 1, so this must be the command just refused.
    ASSERT_TRUE(aspi.logEntry(aspi.logCount() - 1, &e));
    EXPECT_EQ(e.opcode, c.opcode) << "refused commands are logged too";
  }
  // Another set's opcode is unknown; a vendor opcode outside every set needs 16 bytes first.
  load(scenarioWith("sony"));
  // The loop above sends this opcode at the same length to a set that takes it, so 0x20 here comes
  // from the set and not from the length.
  EXPECT_EQ(aspi.exec({0xB3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).asc, 0x20);
  load(scenarioWith("mmc"));
  EXPECT_EQ(aspi.exec({0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0}).asc, 0x24);
  // The parentheses matter: this is sixteen bytes of 0xE2, where braces would make a two-byte CDB
  // of 0x10 and 0xE2.
  EXPECT_EQ(aspi.exec(Bytes(16, 0xE2)).asc, 0x20);

  // An unknown set name fails the whole load, and the error text has to name the key.
  const std::string bad = folder.write("bad.ini", scenarioWith("plextor"));
  EXPECT_FALSE(aspi.loadScenario(bad));
  EXPECT_NE(aspi.lastError().find("CommandSet"), std::string::npos);
}

TEST_F(VendorSets, ReadsAnswerFromScenarioBytesAndFaultsHitVendorOpcodes) {
  load(scenarioWith("ims", "ReplyEE=00 2D 1A 5E\nReplyE2=00 00 00 01 2C 00\n"));
  uint8_t reply[8];
  // Filled with a nonzero byte so that zeros in a reply must have come from the drive; in a zeroed
  // buffer the all-zero reply tested below would pass even if nothing were transferred.
  std::memset(reply, 0xEE, sizeof reply);
  ASSERT_TRUE(aspi.exec({0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0}, Dir::In, reply, 4).good());
  EXPECT_EQ(Bytes(reply, reply + 4), (Bytes{0x00, 0x2D, 0x1A, 0x5E}));
  ASSERT_TRUE(aspi.exec({0xE2, 0, 0, 0, 0, 0, 0, 0, 6, 0}, Dir::In, reply, 6).good());
  EXPECT_EQ(reply[4], 0x2C);
  // Without scenario bytes the reply is zeros of the allocation.
  std::memset(reply, 0xEE, sizeof reply);
  ASSERT_TRUE(aspi.exec({0xE5, 0, 0, 0, 0, 1, 0, 0, 8, 0}, Dir::In, reply, 8).good());
  EXPECT_EQ(Bytes(reply, reply + 8), Bytes(8, 0));

  // Only the opcode and the sense are set; the other fields keep their defaults. The set takes
  // 0xE9, so the sense that comes back is the injected one.
  FaultSpec f;
  f.opcode = 0xE9;
  f.key = 3;
  f.asc = 0x0C;
  ASSERT_TRUE(aspi.injectFault(0, 0, f));
  const CommandOutcome o = aspi.exec({0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(o.key, 3);
  EXPECT_EQ(o.asc, 0x0C);
}

TEST_F(VendorSets, RezeroAndTheScsi2FormsOfCapacityAndToc) {
  load(scenarioWith("jvc", "Capacity=333000\n"));
  EXPECT_TRUE(aspi.exec({0x01, 0, 0, 0, 0, 0}).good());
  EXPECT_TRUE(aspi.exec({0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good()) << "the 10-byte form some classes send";
  uint8_t cap[8] = {};
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, Dir::In, cap, 8).good());
  EXPECT_EQ(be32(cap), 333000u);
  // `cap` still holds 333000 from the call before, so reading 0 shows that this call wrote its own
  // reply. Byte 9 alone makes the difference: 0x80 asks for the blank disc's capacity, 0 for what
  // is recorded.
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, cap, 8).good());
  EXPECT_EQ(be32(cap), 0u) << "nothing recorded";

  // READ TOC: format 1 (sessions) from byte 9 answers like byte 2's form.
  folder.writeBytes("cd.img", std::vector<uint8_t>(300 * 2048));
  load(scenarioWith("ims", "", "Medium=CD-ROM\n"));
  uint8_t a[12] = {}, b[12] = {};
  ASSERT_TRUE(aspi.exec({0x43, 0, 0x01, 0, 0, 0, 0, 0, 12, 0}, Dir::In, a, 12).good());
  // The format sits in the top two bits of byte 9: 0x40 >> 6 is 1, the same format that the first
  // CDB gives in byte 2.
  ASSERT_TRUE(aspi.exec({0x43, 0, 0, 0, 0, 0, 0, 0, 12, 0x40}, Dir::In, b, 12).good());
  EXPECT_EQ(Bytes(a, a + 12), Bytes(b, b + 12));
}

TEST_F(VendorSets, SixByteModePagesSitWhereTheOldDrivesPutThemAndKeepWhatWasSelected) {
  load(scenarioWith("jvc"));
  uint8_t reply[255] = {};
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x3F, 0, 96, 0}, Dir::In, reply, 96).good());
  // Byte 0 counts the bytes after itself, so a 96-byte reply says 95. The 4-byte header and the
  // 8-byte block descriptor come first, which puts the first page at byte 12.
  EXPECT_EQ(reply[0], 95);
  EXPECT_EQ(reply[3], 8);
  // The block length is the three bytes 9 to 11. be32 reads from byte 8, so the mask drops that
  // byte.
  EXPECT_EQ(be32(reply + 8) & 0xFFFFFF, 2048u);
  EXPECT_EQ(reply[80], 0x21);
  EXPECT_EQ(reply[83], 0x22);
  EXPECT_EQ(reply[92], 0x31);
  // The whole reply goes back with changed fields; a new block length and page bytes stay.
  Bytes list(reply, reply + 96);
  // Byte 0 is the mode data length in the reply but reserved in MODE SELECT, so it is cleared
  // before the list goes back.
  list[0] = 0;
  // 0x000930 is 2352. Page 0x21 starts at 80 and page 0x31 at 92, so bytes 82 and 94 below are
  // byte 2 of each.
  list[9] = 0x00, list[10] = 0x09, list[11] = 0x30;
  list[82] = 0x01;  // test write
  list[94] = 0x02;  // speed
  ASSERT_TRUE(aspi.exec({0x15, 0x10, 0, 0, 96, 0}, Dir::Out, list.data(), 96).good());
  std::memset(reply, 0, sizeof reply);
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x3F, 0, 96, 0}, Dir::In, reply, 96).good());
  EXPECT_EQ(be32(reply + 8) & 0xFFFFFF, 2352u);
  EXPECT_EQ(reply[82], 0x01);
  EXPECT_EQ(reply[94], 0x02);

  load(scenarioWith("teac"));
  // The same two pages sit 11 bytes further on than in the set above: 91 and 103 against 80 and
  // 92.
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x3F, 0, 107, 0}, Dir::In, reply, 107).good());
  EXPECT_EQ(reply[0], 106);
  EXPECT_EQ(reply[91], 0x21);
  EXPECT_EQ(reply[103], 0x31);

  load(scenarioWith("sony"));
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x3F, 0, 152, 0}, Dir::In, reply, 152).good());
  EXPECT_EQ(reply[12], 0x20);
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x22, 0, 44, 0}, Dir::In, reply, 44).good());
  EXPECT_EQ(Bytes(reply + 25, reply + 28), (Bytes{0x4F, 0x3B, 0x4A}));

  // ro1420: page 0x31 alone fills a 16-byte reply, its speed and test-write byte last; a
  // MODE SELECT(6) without PF of header, block descriptor and the page keeps both.
  load(scenarioWith("ro1420"));
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x31, 0, 16, 0}, Dir::In, reply, 16).good());
  EXPECT_EQ(Bytes(reply + 12, reply + 16), (Bytes{0x31, 2, 0, 0x10}));
  // Byte 3 gives a block descriptor of 8 bytes, so the page starts at 4 + 8 = 12 and its last
  // byte, 0x41, is byte 15 of the list.
  Bytes page31{0, 0, 0, 8, 0, 0, 0, 0, 0, 0x00, 0x09, 0x30, 0x31, 2, 0, 0x41};
  ASSERT_TRUE(aspi.exec({0x15, 0, 0, 0, 16, 0}, Dir::Out, page31.data(), 16).good());
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x31, 0, 16, 0}, Dir::In, reply, 16).good());
  EXPECT_EQ(be32(reply + 8) & 0xFFFFFF, 2352u);
  EXPECT_EQ(reply[15], 0x41);

  // MODE SENSE(10) of one page and of all: page 0x23 at 16 alone, at 104 among all.
  load(scenarioWith("ims", "Page23=23 06 02 00 00 00 00 00\n"));
  // MODE SENSE(10) has an 8-byte header; with the 8-byte block descriptor behind it, a single page
  // starts at 16.
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x23, 0, 0, 0, 0, 0, 24, 0}, Dir::In, reply, 24).good());
  EXPECT_EQ(reply[16], 0x23);
  EXPECT_EQ(reply[18], 0x02) << "the scenario's page";
  // The CDB allows 0x01FD = 509 bytes while the buffer offers 255. The command must still succeed,
  // and the bytes checked, 104 and 106, lie inside the buffer.
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x3F, 0, 0, 0, 0, 1, 0xFD, 0}, Dir::In, reply, 255).good());
  EXPECT_EQ(reply[104], 0x23);
  EXPECT_EQ(reply[106], 0x02);
}

TEST_F(VendorSets, RawBlocksFromTheLeadInKeepTheirSubChannelAndTheProgramArea) {
  load(scenarioWith("philips"));
  // Set before the writes, to the size of the largest one: 20 blocks of 2368 bytes, 47360 in all.
  keepDataOut(20 * 2368);
  // Page 5: raw writing, data block type 1 (2352 + 16 bytes of P and Q).
  uint8_t page[60] = {};
  // The page follows the 8-byte header. Its length byte 0x32 is 50, so the list is 8 + 2 + 50 = 60
  // bytes, the count given in the CDB. Byte 10 is the page's write type and byte 12 its data block
  // type.
  page[8] = 0x05, page[9] = 0x32, page[10] = 0x03, page[12] = 0x01;
  ASSERT_TRUE(aspi.exec({0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0}, Dir::Out, page, 60).good());
  // Main data starts at the low byte of the address and counts up, so neighbouring blocks differ
  // in each byte. The sub-channel from 2352 on carries the track number and the low byte of the
  // address, which the checks below look for.
  auto block = [](int64_t lba, uint8_t tno) {
    Bytes b(2368, 0);
    for (int i = 0; i < 2352; ++i) b[size_t(i)] = uint8_t(i + lba);
    b[2352] = 0x41;
    b[2353] = tno;
    b[2354] = uint8_t(lba & 0xFF);
    return b;
  };
  // Sends `n` blocks in one WRITE(10). At 2368 bytes a block, 27 is the most that fits the
  // scenario's MaxTransfer of 65536.
  auto writeRun = [&](int64_t lba, uint32_t n, uint8_t tno) {
    Bytes data;
    for (uint32_t k = 0; k < n; ++k) {
      const Bytes b = block(lba + k, tno);
      data.insert(data.end(), b.begin(), b.end());
    }
    return aspi.exec(write10(lba, n), Dir::Out, data.data(), uint32_t(data.size())).good();
  };
  ASSERT_TRUE(writeRun(-160, 10, 0x00));  // lead-in
  // Fifteen writes cover -150 to -1, so the addresses run without a gap from -160 up to 24.
  for (int64_t at = -150; at < 0; at += 10) ASSERT_TRUE(writeRun(at, 10, 0x01));  // first pregap
  ASSERT_TRUE(writeRun(0, 20, 0x01));
  ASSERT_TRUE(writeRun(20, 5, 0xAA));  // lead-out: not stored
  LogEntry e{};
  int program = -1;
  // Picks out the write to block 0. Negative addresses have 0xFF in byte 2, and the lead-out write
  // to 20 has 20 in byte 5.
  for (int i = 0; i < aspi.logCount(); ++i)
    if (aspi.logEntry(i, &e) && e.opcode == 0x2A && e.cdb[5] == 0 && e.cdb[2] == 0) program = i;
  ASSERT_GE(program, 0);
  // Asking for 100000 bytes, more than the 47360 sent, makes the returned size show what the log
  // kept and not the size of the buffer.
  EXPECT_EQ(dataOut(program, 100000).size(), 20u * 2368) << "the whole data out is kept";

  uint8_t q[16];
  ASSERT_TRUE(subChannel(-160, q));
  EXPECT_EQ(q[0], 0x41);
  EXPECT_EQ(q[1], 0x00);
  ASSERT_TRUE(subChannel(5, q));
  EXPECT_EQ(q[1], 0x01);
  EXPECT_EQ(q[2], 5);
  // The lead-out went to 20 to 24. Its sub-channel can be asked for although its main data is not
  // stored; 25 is the first address never written.
  ASSERT_TRUE(subChannel(24, q));
  EXPECT_EQ(q[1], 0xAA);
  EXPECT_FALSE(subChannel(25, q));

  // SYNCHRONIZE CACHE ends the session; READ CD gives the stored main data of 0..19.
  ASSERT_TRUE(aspi.exec({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  Bytes sectors(20 * 2352);
  ASSERT_TRUE(aspi.exec({0xBE, 0, 0, 0, 0, 0, 0, 0, 20, 0xF8, 0, 0}, Dir::In, sectors.data(),
                        uint32_t(sectors.size()))
                  .good());
  for (int64_t k = 0; k < 20; ++k) {
    // Only the first 2352 bytes are compared, so the track number given to block() has no effect
    // here.
    const Bytes b = block(k, 1);
    EXPECT_EQ(std::memcmp(sectors.data() + k * 2352, b.data(), 2352), 0) << k;
  }
  uint8_t cap[8] = {};
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, cap, 8).good());
  // READ CAPACITY gives the last address, not a count: blocks 0 to 19 make 19, and the five
  // lead-out blocks are not in it.
  EXPECT_EQ(be32(cap), 19u);
}

TEST_F(VendorSets, AddresslessWritesGoToTheDrivesPosition) {
  load(scenarioWith("ims", "ReplyEE=00 2D 1A 5E\n"));
  // Disc at once: after the layout the drive stands at its lead-in, 45 blocks before -150.
  Bytes layout(20, 0);
  layout[1] = 20, layout[2] = 4;
  layout[15] = 0;                // start 0
  layout[18] = 0x01, layout[19] = 0x00;  // end 256
  ASSERT_TRUE(aspi.exec({0xED, 0, 0, 0, 0, 0, 0x11, 0, 20, 0}, Dir::Out, layout.data(), 20).good());
  Bytes data(20 * 2352, 0x5A);
  // Each CDB here says address 0, yet the drive moves on by itself: 20 + 20 + 5 = 45 lead-in
  // blocks take it from -195 to -150, and ten writes of 15 take it from there to 0. The 0x2D in
  // ReplyEE is the same 45.
  for (uint32_t n : {20u, 20u, 5u}) ASSERT_TRUE(aspi.exec(write10(0, n), Dir::Out, data.data(), n * 2352).good());
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(aspi.exec(write10(0, 15), Dir::Out, data.data(), 15 * 2352).good());
  // Now at 0: the next blocks are the track's.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  // A pattern unlike the 0x5A fill before it: the read from block 0 then shows that none of the
  // 195 earlier blocks ended up in the track.
  ASSERT_TRUE(aspi.exec(write10(0, 20), Dir::Out, data.data(), 20 * 2352).good());
  Bytes back(20 * 2352);
  ASSERT_TRUE(aspi.exec({0xBE, 0, 0, 0, 0, 0, 0, 0, 20, 0xF8, 0, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
  EXPECT_EQ(back, data);

  // Sony: 0xE1 carries a byte count; the blocks go where 0xF5 put the drive.
  load(scenarioWith("sony"));
  ASSERT_TRUE(aspi.exec({0xF5, 0, 0, 0, 0, 1, 0, 0, 0, 0}).good());
  Bytes two(2 * 2048, 0x33);
  // Bytes 1 to 3 hold the byte count: 0x001000 is 4096, two blocks of 2048. The second, identical
  // command lands on blocks 2 and 3, so the last address is 3.
  ASSERT_TRUE(aspi.exec({0xE1, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0}, Dir::Out, two.data(), 4096).good());
  ASSERT_TRUE(aspi.exec({0xE1, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0}, Dir::Out, two.data(), 4096).good());
  ASSERT_TRUE(aspi.exec({0xF0, 0, 0, 0, 0, 1, 0, 0, 0, 0}).good());
  uint8_t cap[8] = {};
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, cap, 8).good());
  EXPECT_EQ(be32(cap), 3u) << "four blocks from 0";
}

TEST_F(VendorSets, SixByteWritesGoToThePositionAndSixByteReadsTakeATwentyOneBitAddress) {
  std::string scenario = scenarioWith("ims");
  // 17 is the length of the text replaced. 256 blocks of 2048 bytes are 524288, which the usual
  // 65536 would not let through in one command.
  scenario.replace(scenario.find("MaxTransfer=65536"), 17, "MaxTransfer=1048576");  // 256 blocks at once
  load(scenario);
  ASSERT_TRUE(aspi.exec({0xE6, 0, 0, 0, 0, 0, 1, 0, 0, 0}).good());
  Bytes data(12 * 2048);
  // 2048 * 11 is a multiple of 256, so without the i / 2048 term the blocks would all be alike and
  // a misplaced one would go unseen.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 11 + i / 2048);
  // The address field is not looked at: the blocks follow each other from the track's start.
  ASSERT_TRUE(aspi.exec({0x0A, 0, 0x40, 0x00, 5, 0}, Dir::Out, data.data(), 5 * 2048).good());
  ASSERT_TRUE(aspi.exec({0x0A, 0, 0, 0, 7, 0}, Dir::Out, data.data() + 5 * 2048, 7 * 2048).good());
  // Three blocks would be 6144 bytes. The refusal must not move the position either: the 256
  // blocks written next are read back from block 12, right behind the 5 + 7 stored so far.
  EXPECT_EQ(aspi.exec({0x0A, 0, 0, 0, 3, 0}, Dir::Out, data.data(), 5000).asc, 0x24) << "not whole blocks";
  // A count of 0 is 256 blocks, for writes and reads alike.
  Bytes many(256 * 2048);
  // Each block starts 3 higher than the one before; as 3 is odd, all 256 blocks differ modulo 256.
  for (size_t i = 0; i < many.size(); ++i) many[i] = uint8_t(i / 2048 * 3 + i);
  ASSERT_TRUE(aspi.exec({0x0A, 0, 0, 0, 0, 0}, Dir::Out, many.data(), uint32_t(many.size())).good());
  ASSERT_TRUE(aspi.exec({0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  Bytes back(12 * 2048);
  // Byte 1's top three bits (the SCSI-2 LUN) are no part of the address.
  ASSERT_TRUE(aspi.exec({0x08, 0xE0, 0, 0, 12, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
  EXPECT_EQ(back, data);
  ASSERT_TRUE(aspi.exec({0x08, 0, 0, 10, 2, 0}, Dir::In, back.data(), 2 * 2048).good());
  EXPECT_EQ(std::memcmp(back.data(), data.data() + 10 * 2048, 2 * 2048), 0);
  Bytes manyBack(256 * 2048);
  ASSERT_TRUE(aspi.exec({0x08, 0, 0, 12, 0, 0}, Dir::In, manyBack.data(), uint32_t(manyBack.size())).good());
  EXPECT_EQ(manyBack, many);
  // 0x010C is 268 = 12 + 256, the first block behind those written.
  EXPECT_EQ(aspi.exec({0x08, 0, 0x01, 0x0C, 1, 0}, Dir::In, back.data(), 2048).asc, 0x21) << "past the track";

  // A multimedia drive has neither.
  load(scenarioWith("mmc"));
  EXPECT_EQ(aspi.exec({0x0A, 0, 0, 0, 1, 0}, Dir::Out, data.data(), 2048).asc, 0x20);
  EXPECT_EQ(aspi.exec({0x08, 0, 0, 0, 1, 0}, Dir::In, back.data(), 2048).asc, 0x20);
}

TEST_F(VendorSets, ModeSelectTenWithoutPageFormatSetsAVendorDrivesPagesOnly) {
  // The list is header, block descriptor and page 0x23, offered in a larger buffer.
  Bytes list(64, 0xEE);
  // 8 bytes of header, whose byte 7 gives the descriptor's length, 8 of descriptor with block
  // length 0x000930 = 2352, and 8 of page: 24 in all, the count in the CDB.
  const Bytes head{0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x30, 0x23, 6, 2, 1, 0, 0, 0, 0};
  std::copy(head.begin(), head.end(), list.begin());
  load(scenarioWith("mmc"));
  EXPECT_EQ(aspi.exec({0x55, 0x00, 0, 0, 0, 0, 0, 0, 24, 0}, Dir::Out, list.data(), 64).asc, 0x24);
  load(scenarioWith("ims"));
  // The buffer offers 64 bytes but the CDB counts 24, so the 0xEE filler behind the page must not
  // be read as further pages.
  ASSERT_TRUE(aspi.exec({0x55, 0x00, 0, 0, 0, 0, 0, 0, 24, 0}, Dir::Out, list.data(), 64).good());
  uint8_t reply[24] = {};
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x23, 0, 0, 0, 0, 0, 24, 0}, Dir::In, reply, 24).good());
  EXPECT_EQ(be32(reply + 12) & 0xFFFFFF, 2352u);
  EXPECT_EQ(reply[18], 2);
  EXPECT_EQ(reply[19], 1);
}

TEST_F(VendorSets, YamahaCueSheetThenWritesAtTheirAddressesFromTheFirstPregap) {
  load(scenarioWith("yamaha"));
  Bytes sheet(32, 0);
  // 30 bytes are three entries and 6 bytes over. A sheet of no entries is refused as well, and 32
  // bytes, four entries, are taken.
  EXPECT_EQ(aspi.exec({0xEA, 0, 0, 0, 0, 0, 0, 0, 30, 0}, Dir::Out, sheet.data(), 30).asc, 0x24)
      << "a sheet is whole 8-byte entries";
  EXPECT_EQ(aspi.exec({0xEA, 0, 0, 0, 0, 0, 0, 0, 0, 0}).asc, 0x24);
  ASSERT_TRUE(aspi.exec({0xEA, 0, 0, 0, 0, 0, 0, 0, 32, 0}, Dir::Out, sheet.data(), 32).good());
  ASSERT_TRUE(aspi.exec({0xE6, 0, 0, 0, 0, 0, 1, 0, 0, 0}).good());
  // The first pregap (before block 0) is taken and dropped; the track's blocks are stored.
  Bytes zeros(10 * 2048, 0);
  for (int k = 0; k < 15; ++k)
    ASSERT_TRUE(aspi.exec(write10(-150 + 10 * k, 10), Dir::Out, zeros.data(), 10 * 2048).good());
  Bytes data(8 * 2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
  ASSERT_TRUE(aspi.exec(write10(0, 8), Dir::Out, data.data(), 8 * 2048).good());
  ASSERT_TRUE(aspi.exec({0xE9, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  uint8_t cap[8] = {};
  ASSERT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, cap, 8).good());
  EXPECT_EQ(be32(cap), 7u) << "eight blocks from 0";
  Bytes back(8 * 2048);
  ASSERT_TRUE(aspi.exec({0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
  EXPECT_EQ(back, data);
  // Its CD-DA read is a 12-byte command: taken, not refused as short.
  uint8_t raw[2352];
  // Only the CDB length is under test. The read may end in some other sense, so the check rules
  // out 0x24 and nothing more.
  EXPECT_NE(aspi.exec({0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, Dir::In, raw, sizeof raw).asc, 0x24);
  EXPECT_EQ(aspi.exec({0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 1}, Dir::In, raw, sizeof raw).asc, 0x24);
  // Its MODE SELECT(6) carries page 0x32 behind the block descriptor.
  Bytes select{0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0x32, 6, 0, 4, 0, 0, 0, 0};
  EXPECT_TRUE(aspi.exec({0x15, 0x10, 0, 0, 20, 0}, Dir::Out, select.data(), 20).good());
}

TEST_F(VendorSets, LayoutRunsOfTheRo1420AndMp6200SetsStoreTheTrackAndCloseAfterTheLeadOut) {
  // One data track of 20 blocks at block 0; a lead-in of 5 blocks.
  auto layoutOf = [](int64_t first) {
    Bytes e(20, 0);
    e[1] = 20, e[2] = 4;
    // The track's start and end, the end being the first address behind it: -150 and -130 where
    // the layout counts from the pregap, 0 and 20 where it counts from block 0.
    const Bytes a = be32Bytes(first), b = be32Bytes(first + 20);
    std::copy(a.begin(), a.end(), e.begin() + 12);
    std::copy(b.begin(), b.end(), e.begin() + 16);
    return e;
  };
  auto write12 = [](int64_t lba, uint32_t blocks) {
    const Bytes a = be32Bytes(lba);
    // The count goes into byte 9 alone, so this helper is good for at most 255 blocks; the largest
    // run here is 20.
    return Bytes{0xAA, 0, a[0], a[1], a[2], a[3], 0, 0, 0, uint8_t(blocks), 0, 0};
  };
  Bytes track(20 * 2352);
  for (size_t i = 0; i < track.size(); ++i) track[i] = uint8_t(i * 11 + i / 2352);
  Bytes zeros(150 * 2352, 0);
  auto readBack = [&]() {
    Bytes back(20 * 2352);
    // EXPECT and not ASSERT: the lambda returns a value, and a failing ASSERT needs a function
    // that returns void.
    EXPECT_TRUE(aspi.exec({0xBE, 0, 0, 0, 0, 0, 0, 0, 20, 0xF8, 0, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
    uint8_t cap[8] = {};
    EXPECT_TRUE(aspi.exec({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, Dir::In, cap, 8).good());
    EXPECT_EQ(be32(cap), 19u);
    return back;
  };
  struct Case {
    const char* set;
    int64_t firstEntry;  // the layout's address of block 0
  };
  for (const Case& c : {Case{"ro1420", -150}, Case{"mp6200s", 0}}) {
    SCOPED_TRACE(c.set);
    // The 05 and 0A match the 5 lead-in and 10 lead-out blocks written below.
    load(scenarioWith(c.set, "ReplyEE=00 05 00 0A\n"));
    Bytes layout = layoutOf(c.firstEntry);
    ASSERT_TRUE(aspi.exec({0xED, 0, 0, 0, 0, 0, 0x11, 0, 20, 0}, Dir::Out, layout.data(), 20).good());
    // The sign of the layout's first address tells the two cases apart. It selects WRITE(10) with
    // address 0 throughout, or WRITE(12) with real addresses from the pregap on.
    const bool ro = c.firstEntry < 0;
    // The lead-in at address 0: the drive places it.
    ASSERT_TRUE(aspi.exec(ro ? write10(0, 5) : write12(0, 5), Dir::Out, zeros.data(), 5 * 2352).good());
    if (!ro) {
      // The lead-in has brought the drive to -150, so address 0 no longer fits. The refused block
      // must not move it, as the pregap loop then starts at -150.
      const CommandOutcome o = aspi.exec(write12(0, 1), Dir::Out, zeros.data(), 2352);
      EXPECT_EQ(o.key, 5);
      EXPECT_EQ(o.asc, 0x21) << "from the pregap on the address must be the drive's position";
    }
    for (int64_t a = -150; a < 0; a += 15)
      ASSERT_TRUE(aspi.exec(ro ? write10(0, 15) : write12(a, 15), Dir::Out, zeros.data(), 15 * 2352).good());
    // The RO 1420 takes its blocks with the bytes of each word swapped.
    Bytes sent = track;
    // The swap is done on the copy, so `track` stays the expected result: the drive has to swap
    // the bytes back for the comparison to hold.
    if (ro)
      for (size_t i = 0; i + 1 < sent.size(); i += 2) std::swap(sent[i], sent[i + 1]);
    ASSERT_TRUE(aspi.exec(ro ? write10(0, 20) : write12(0, 20), Dir::Out, sent.data(), uint32_t(sent.size())).good());
    ASSERT_TRUE(aspi.exec(ro ? write10(0, 10) : write12(20, 10), Dir::Out, zeros.data(), 10 * 2352).good());
    ASSERT_TRUE(aspi.exec({0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
    EXPECT_EQ(readBack(), track);
  }

  // The MP 6200A writes where its open track stands, whatever the address field says.
  load(scenarioWith("mp6200a"));
  Bytes first(8 * 2048, 0x11), second(8 * 2048, 0x22);
  ASSERT_TRUE(aspi.exec(write10(0, 8), Dir::Out, first.data(), uint32_t(first.size())).good());
  // The same CDB as before, but the track now stands at block 8; the read below takes 8 to 15 and
  // must find 0x22.
  ASSERT_TRUE(aspi.exec(write10(0, 8), Dir::Out, second.data(), uint32_t(second.size())).good());
  Bytes back(8 * 2048);
  ASSERT_TRUE(aspi.exec({0x28, 0, 0, 0, 0, 8, 0, 0, 8, 0}, Dir::In, back.data(), uint32_t(back.size())).good());
  EXPECT_EQ(back, second);
}

TEST_F(VendorSets, PanasonicNamesTheNextTrackAndItsPregapAndWritesSixByteBlocksThere) {
  load(scenarioWith("panasonic"));
  uint8_t next[12] = {};
  auto askNext = [&]() { return aspi.exec({0xE9, 0, 0, 0, 0, 0, 0, 0, 12, 0x40}, Dir::In, next, 12); };
  ASSERT_TRUE(askNext().good());
  EXPECT_EQ(next[3], 1);
  // The address is signed, and be32 gives an unsigned value, hence the cast.
  EXPECT_EQ(int32_t(be32(next + 4)), -150) << "a blank disc's first pregap";
  // Byte 4 of this command is the track number. On a blank disc the next track is 1, so 2 is
  // refused.
  EXPECT_EQ(aspi.exec({0xE2, 0, 2, 0x40, 2, 1, 0, 0, 0, 0x40}).asc, 0x24) << "not the next track";
  ASSERT_TRUE(aspi.exec({0xE2, 0, 2, 0x40, 1, 1, 0, 0, 0, 0x40}).good());
  Bytes data(5 * 2048);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 5 + i / 2048);
  ASSERT_TRUE(aspi.exec({0x0A, 0, 0, 0, 3, 0}, Dir::Out, data.data(), 3 * 2048).good());
  ASSERT_TRUE(askNext().good());
  EXPECT_EQ(next[3], 2);
  // The next free block is 3 and the reported address lies 150 before it, at -147. Track 2 is
  // already named here although track 1 has not been ended yet.
  EXPECT_EQ(int32_t(be32(next + 4)), 3 - 150);
  // Starting track 2 ends track 1; its blocks follow.
  ASSERT_TRUE(aspi.exec({0xE2, 0, 2, 0x40, 2, 1, 0, 0, 0, 0x40}).good());
  ASSERT_TRUE(aspi.exec({0x0A, 0, 0, 0, 2, 0}, Dir::Out, data.data() + 3 * 2048, 2 * 2048).good());
  ASSERT_TRUE(aspi.exec({0xE3, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_EQ(askNext().asc, 0x30) << "a final disc takes no track";
  Bytes back(5 * 2048);
  ASSERT_TRUE(aspi.exec({0x28, 0, 0, 0, 0, 0, 0, 0, 3, 0}, Dir::In, back.data(), 3 * 2048).good());
  ASSERT_TRUE(aspi.exec({0x28, 0, 0, 0, 0, 3, 0, 0, 2, 0}, Dir::In, back.data() + 3 * 2048, 2 * 2048).good());
  EXPECT_EQ(back, data);
  uint8_t toc[20] = {};
  ASSERT_TRUE(aspi.exec({0x43, 0, 0, 0, 0, 0, 0, 0, 20, 0}, Dir::In, toc, 20).good());
  EXPECT_EQ(toc[3], 2) << "two tracks";

  // Its all-pages MODE SENSE(6): page 0x20 at 60, page 0x23 at 104.
  uint8_t pages[255] = {};
  ASSERT_TRUE(aspi.exec({0x1A, 0, 0x3F, 0, 108, 0}, Dir::In, pages, 108).good());
  EXPECT_EQ(pages[60], 0x20);
  EXPECT_EQ(pages[104], 0x23);
}

TEST_F(VendorSets, PlasmonPagesKeepTheirOrderAndReportTheSelectedSpeedTwice) {
  load(scenarioWith("plasmon"));
  uint8_t pages[128] = {};
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 128, 0}, Dir::In, pages, 128).good());
  EXPECT_EQ(pages[16], 0x23);
  EXPECT_EQ(pages[24], 0x20);
  EXPECT_EQ(pages[48], 0x21);
  EXPECT_EQ(pages[76], 1);
  // The first 24 bytes are the header, the block descriptor and page 0x23, so page 0x23 is the
  // only one sent back.
  Bytes list(pages, pages + 24);
  list[0] = list[1] = 0;
  list[18] = 2;  // speed
  list[19] = 1;  // test write
  ASSERT_TRUE(aspi.exec({0x55, 0, 0, 0, 0, 0, 0, 0, 24, 0}, Dir::Out, list.data(), 24).good());
  ASSERT_TRUE(aspi.exec({0x5A, 0, 0x3F, 0, 0, 0, 0, 0, 128, 0}, Dir::In, pages, 128).good());
  EXPECT_EQ(pages[18], 2);
  // Bytes 76 and 77 were not in the list, yet they must follow bytes 18 and 19 of page 0x23: speed
  // 2 and test write 1 show up in both places.
  EXPECT_EQ(pages[76], 2);
  EXPECT_EQ(pages[77], 1);
  // Its tray command.
  ASSERT_TRUE(aspi.exec({0xE7, 0, 0, 0, 0, 0, 0, 0, 1, 0}).good());
  EXPECT_EQ(aspi.exec({0x00, 0, 0, 0, 0, 0}).asc, 0x3A);
  ASSERT_TRUE(aspi.exec({0xE7, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  EXPECT_TRUE(aspi.exec({0x00, 0, 0, 0, 0, 0}).good());
}

}  // namespace
}  // namespace vor_spti_test

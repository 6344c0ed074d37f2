// Faults and changed sectors that a scenario file gives, so that a host program is tried
// under failing drives without code of its own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

const std::vector<uint8_t> kTestUnitReady = {0x00, 0, 0, 0, 0, 0};

std::vector<uint8_t> read10(int64_t lba, uint32_t blocks) {
  const uint32_t a = static_cast<uint32_t>(lba);
  return {0x28, 0, uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), 0, uint8_t(blocks >> 8),
          uint8_t(blocks), 0};
}

std::vector<uint8_t> pattern(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> data(bytes);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 24);
  }
  return data;
}

// "k/aa/qq" of an outcome, or "good".
std::string outcome(const CommandOutcome& o) {
  if (o.good()) return "good";
  char b[16];
  std::snprintf(b, sizeof b, "%X/%02X/%02X", o.key, o.asc, o.ascq);
  return b;
}

class ScenarioFaults : public VirtualDriveFixture {
 protected:
  // The two writers with fault sections of target 0 after them.
  void loadWithFaults(const std::string& sections) { load(std::string(kTwoWriters) + sections); }
  std::vector<std::string> testUnitReadies(int n) {
    std::vector<std::string> seen;
    for (int i = 0; i < n; ++i) seen.push_back(outcome(aspi.exec(kTestUnitReady)));
    return seen;
  }
  int clearFaults(int adapter, int target) {
    return reinterpret_cast<int(__cdecl*)(int, int)>(reinterpret_cast<void*>(aspi.proc("VorSpti_ClearFaults")))(adapter,
                                                                                                                 target);
  }
};

using Seen = std::vector<std::string>;

// Each key of a fault section as the command it hits shows it: what the command matches, how
// many pass first, how many are hit, and what they get.
TEST_F(ScenarioFaults, EveryKeyOfAFaultSectionShapesTheFaultItArms) {
  struct Case {
    const char* what;
    const char* keys;
    std::function<Seen()> run;
    Seen expected;
  };
  auto readsAt = [this](std::vector<int64_t> lbas) {
    return [this, lbas] {
      Seen seen;
      std::vector<uint8_t> block(2048);
      for (int64_t lba : lbas) seen.push_back(outcome(aspi.exec(read10(lba, 1), Dir::In, block.data(), 2048)));
      return seen;
    };
  };
  const Case cases[] = {
      {"a sense triple, once by default", "Opcode=0x00\nSense=02/04/08\n",
       [this] { return testUnitReadies(2); }, {"2/04/08", "good"}},
      {"the default opcode matches any command", "Sense=06/29/00\n",
       [this] {
         std::vector<uint8_t> inquiry(36);
         return Seen{outcome(aspi.exec({0x12, 0, 0, 0, 36, 0}, Dir::In, inquiry.data(), 36)),
                     outcome(aspi.exec(kTestUnitReady))};
       },
       {"6/29/00", "good"}},
      {"another opcode passes", "Opcode=42\nSense=03/0C/00\n", [this] { return testUnitReadies(1); },
       {"good"}},
      {"skipped matches pass first", "Opcode=0x00\nSkip=2\nSense=04/44/00\n",
       [this] { return testUnitReadies(4); }, {"good", "good", "4/44/00", "good"}},
      {"a count of matches", "Kind=Refuse\nOpcode=0x00\nCount=2\n",
       [this] { return testUnitReadies(3); }, {"5/24/00", "5/24/00", "good"}},
      {"count 0 hits every match", "Opcode=0x00\nCount=0\nSense=02/3A/00\n",
       [this] { return testUnitReadies(5); },
       {"2/3A/00", "2/3A/00", "2/3A/00", "2/3A/00", "2/3A/00"}},
      // The blank disc answers a read itself with 05/21/00, so only the range's reads change.
      {"a block range, signed and inclusive", "Opcode=0x28\nLbaFirst=-2\nLbaLast=10\nCount=0\nSense=03/11/00\n",
       readsAt({-3, -2, 0, 10, 11}), {"5/21/00", "3/11/00", "3/11/00", "3/11/00", "5/21/00"}},
      {"comments after values", "Kind=Sense    ; the default\nOpcode=0x00  ; TEST UNIT READY\nSense=02/04/01 ; becoming ready\n",
       [this] { return testUnitReadies(2); }, {"2/04/01", "good"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadWithFaults(std::string("[Adapter0.Target0.Fault0]\n") + c.keys);
    EXPECT_EQ(c.run(), c.expected);
  }
}

// The fault kinds whose effect is more than a sense triple.
TEST_F(ScenarioFaults, KindsThatMoveProgressDataOrTimeComeFromTheFile) {
  loadWithFaults("[Adapter0.Target0.Fault0]\nKind=NotReadyProgress\nOpcode=0x00\nSense=02/04/07\nCount=2\n"
                 "ProgressStart=0x1000\nProgressStep=6553\n");
  for (uint16_t progress : {0x1000, 0x1000 + 6553}) {
    const CommandOutcome o = aspi.exec(kTestUnitReady);
    EXPECT_EQ(outcome(o), "2/04/07");
    EXPECT_TRUE(o.sksv);
    EXPECT_EQ(o.progress, progress);
  }
  EXPECT_TRUE(aspi.exec(kTestUnitReady).good());

  loadWithFaults("[Adapter0.Target0.Fault0]\nKind=ShortTransfer\nOpcode=0x12\nTransferBytes=5\n");
  std::vector<uint8_t> inquiry(36);
  EXPECT_TRUE(aspi.exec({0x12, 0, 0, 0, 36, 0}, Dir::In, inquiry.data(), 36).good());
  LogEntry e{};
  ASSERT_TRUE(aspi.logEntry(aspi.logCount() - 1, &e));
  EXPECT_EQ(e.transferred, 5u);

  // A host never moves the test clock: the request stays pending until a test does.
  loadWithFaults("[Adapter0.Target0.Fault0]\nKind=Delay\nOpcode=0x00\nDelayMs=1\n");
  SrbExecScsiCmd srb;
  AspiClient::prepare(&srb, 0, 0, kTestUnitReady, Dir::None, nullptr, 0);
  aspi.send(&srb);
  Sleep(100);
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Pending);
  aspi.advanceClock(1);
  for (int i = 0; i < 2000 && srb.header.SRB_Status == aspi_status::Pending; ++i) Sleep(1);
  EXPECT_EQ(srb.header.SRB_Status, aspi_status::Complete);

  // The write keeps the blocks before the failing one and then fails.
  loadWithFaults("[Adapter0.Target0.Fault0]\nKind=WriteErrorMidTrack\nOpcode=0x2A\nLbaFirst=4\n");
  std::vector<uint8_t> data = pattern(8 * 2048, 3);
  const CommandOutcome w = aspi.exec({0x2A, 0, 0, 0, 0, 0, 0, 0, 8, 0}, Dir::Out, data.data(), 8 * 2048);
  EXPECT_EQ(outcome(w), "3/0C/00");
  std::vector<uint8_t> block(2048);
  EXPECT_TRUE(aspi.exec(read10(3, 1), Dir::In, block.data(), 2048).good());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 3 * 2048));
  EXPECT_FALSE(aspi.exec(read10(4, 1), Dir::In, block.data(), 2048).good());

  loadWithFaults("[Adapter0.Target0.Fault0]\nKind=SignalInCall\nOpcode=0x00\n");
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  AspiClient::prepare(&srb, 0, 0, kTestUnitReady, Dir::None, nullptr, 0, aspi_flags::EventNotify);
  srb.SRB_PostProc = event;
  EXPECT_EQ(aspi.send(&srb), aspi_status::Complete);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

// Faults are armed in their numbers' order, per target, again on every load, until the test
// clears them; a saved scenario leaves them out, since they belong to the run, not the disc.
TEST_F(ScenarioFaults, FaultsArmInOrderAtEveryLoadAndAreNotSaved) {
  // Fault1 stands first in the file: the number, not the place, gives the order.
  loadWithFaults("[Adapter0.Target0.Fault1]\nOpcode=0x00\nSense=06/28/00\n"
                 "[Adapter0.Target0.Fault0]\nOpcode=0x00\nSense=02/3A/00\n"
                 "[Adapter0.Target1.Fault0]\nOpcode=0x00\nSense=04/44/00\n");
  const Seen inOrder = {"2/3A/00", "6/28/00", "good"};
  EXPECT_EQ(testUnitReadies(3), inOrder);
  EXPECT_EQ(outcome(aspi.exec(0, 1, kTestUnitReady, Dir::None, nullptr, 0)), "4/44/00");
  ASSERT_TRUE(aspi.loadScenario(scenario));
  EXPECT_EQ(testUnitReadies(3), inOrder) << "armed again";

  ASSERT_TRUE(aspi.loadScenario(scenario));
  EXPECT_EQ(clearFaults(0, 0), 1);
  EXPECT_EQ(testUnitReadies(1), Seen{"good"});
  EXPECT_EQ(outcome(aspi.exec(0, 1, kTestUnitReady, Dir::None, nullptr, 0)), "4/44/00") << "the other target keeps its own";

  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  const auto text = ScenarioFolder::readBytes(saved);
  EXPECT_EQ(std::string(text.begin(), text.end()).find("Fault"), std::string::npos);
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  EXPECT_EQ(testUnitReadies(1), Seen{"good"});
  EXPECT_TRUE(aspi.exec(0, 1, kTestUnitReady, Dir::None, nullptr, 0).good());
}

TEST_F(ScenarioFaults, AFaultSectionTheModuleCannotTakeRefusesTheScenario) {
  struct Case {
    const char* sections;
    const char* named;  // in the reason
  };
  const Case cases[] = {
      {"[Adapter0.Target0.Fault0]\nKind=Sometimes\n", "Kind"},
      {"[Adapter0.Target0.Fault0]\nSense=3/0C/00\n", "Sense"},
      {"[Adapter0.Target0.Fault0]\nSense=03/0C\n", "Sense"},
      {"[Adapter0.Target0.Fault0]\nOpcode=0x10000\n", "Opcode"},
      {"[Adapter0.Target0.Fault0]\nSkip=-1\n", "Skip"},
      {"[Adapter0.Target0.Fault0]\nLbaFirst=0x10\n", "LbaFirst"},
      {"[Adapter0.Target0.Fault0]\nLbaFirst=5\nLbaLast=4\n", "LbaFirst"},
      {"[Adapter0.Target0.Fault0]\nDelay=1\n", "Delay"},
      {"[Adapter0.Target0.Fault1]\nOpcode=0x00\n", "Fault0"},
      {"[Adapter0.Target0.FaultA]\nOpcode=0x00\n", "FaultA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    const std::string path = folder.write("refused.ini", std::string(kTwoWriters) + c.sections);
    EXPECT_FALSE(aspi.loadScenario(path));
    EXPECT_NE(aspi.lastError().find(c.named), std::string::npos) << aspi.lastError();
  }
}

// A sector changed on the disc after it was written: every read returns it with the first
// byte of its user data inverted, wherever that byte lies in the reply, and the image file
// stays as written.
TEST_F(ScenarioFaults, ReadFlipChangesTheFirstUserByteOfItsBlocksInEveryRead) {
  constexpr uint32_t kBlocks = 12;
  struct Case {
    const char* what;
    const char* drive;  // target lines before the medium's
    const char* track;  // the one track's section lines
    uint32_t stored;    // bytes per stored block
    std::vector<uint8_t> cdb;
    uint32_t perBlock;    // bytes per block of the reply
    uint32_t userOffset;  // of the first user byte in a reply block
  };
  const std::vector<uint8_t> readCdUser = {0xBE, 0, 0, 0, 0, 2, 0, 0, 6, 0x10, 0, 0};
  const std::vector<uint8_t> readCdWhole = {0xBE, 0, 0, 0, 0, 2, 0, 0, 6, 0xF8, 0, 0};
  const std::vector<uint8_t> readCdda = {0xD8, 0, 0, 0, 0, 2, 0, 0, 0, 6, 0, 0};
  const Case cases[] = {
      {"READ(10)", "", "Type=data\n", 2048, read10(2, 6), 2048, 0},
      {"READ CD, user data", "", "Type=data\n", 2048, readCdUser, 2048, 0},
      {"READ(10) of stored whole sectors", "", "Type=data\nBlockSize=2352\n", 2352, read10(2, 6), 2048, 0},
      {"READ CD of stored whole sectors", "", "Type=data\nBlockSize=2352\n", 2352, readCdWhole, 2352, 16},
      {"READ CD of a form 1 track", "", "Type=mode2\nForm=1\n", 2048, readCdUser, 2048, 0},
      {"READ CD of audio", "", "Type=audio\nBlockSize=2352\n", 2352, readCdUser, 2352, 0},
      {"a CD-DA read", "CommandSet=sony\n", "Type=audio\nBlockSize=2352\n", 2352, readCdda, 2352, 0},
  };
  auto isFlipped = [](uint32_t block) { return block == 3 || block == 5 || block == 6; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> image = pattern(size_t(kBlocks) * c.stored, 7);
    const std::string imagePath = folder.writeBytes("flip.img", image);
    auto ini = [&](const char* flip) {
      return std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\n") + c.drive +
             "Medium=CD-ROM\nImage=flip.img\n" + flip + "Tracks=1\n[Adapter0.Target0.Track1]\nSize=" +
             std::to_string(kBlocks) + "\n" + c.track;
    };
    const uint32_t bytes = 6 * c.perBlock;
    std::vector<uint8_t> plain(bytes), flipped(bytes);
    load(ini(""));
    ASSERT_TRUE(aspi.exec(c.cdb, Dir::In, plain.data(), bytes).good());
    load(ini("ReadFlip=3,5-0x6\n"));
    ASSERT_TRUE(aspi.exec(c.cdb, Dir::In, flipped.data(), bytes).good());
    for (uint32_t i = 0; i < bytes; ++i) {
      const uint32_t block = 2 + i / c.perBlock;
      const bool flips = isFlipped(block) && i % c.perBlock == c.userOffset;
      ASSERT_EQ(flipped[i], flips ? uint8_t(~plain[i]) : plain[i]) << "block " << block << " byte " << i % c.perBlock;
    }
    EXPECT_EQ(ScenarioFolder::readBytes(imagePath), image) << "the image stays as it is";
  }
}

// The changed sectors are a state of the disc, kept by a saved scenario like its bad blocks;
// a list the module cannot read refuses the scenario.
TEST_F(ScenarioFaults, ReadFlipIsSavedWithTheDiscAndMalformedListsAreRefused) {
  const std::vector<uint8_t> image = pattern(8 * 2048, 5);
  folder.writeBytes("flip.img", image);
  load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\nImage=flip.img\n"
       "ReadFlip=2\n");
  const std::string saved = folder.file("saved.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  std::vector<uint8_t> blocks(3 * 2048);
  ASSERT_TRUE(aspi.exec(read10(1, 3), Dir::In, blocks.data(), 3 * 2048).good());
  EXPECT_EQ(blocks[0], image[2048]);
  EXPECT_EQ(blocks[2048], uint8_t(~image[2 * 2048]));
  EXPECT_EQ(blocks[2 * 2048], image[3 * 2048]);
  EXPECT_TRUE(std::equal(blocks.begin() + 2049, blocks.end(), image.begin() + 2 * 2048 + 1));

  for (const char* bad : {"4-3", "one", "-1"}) {
    SCOPED_TRACE(bad);
    const std::string path = folder.write(
        "refused.ini", std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\nMedium=CD-ROM\n"
                                   "Image=flip.img\nReadFlip=") +
                           bad + "\n");
    EXPECT_FALSE(aspi.loadScenario(path));
    EXPECT_NE(aspi.lastError().find("ReadFlip"), std::string::npos);
  }
}

}  // namespace
}  // namespace vor_spti_test

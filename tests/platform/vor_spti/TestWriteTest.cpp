// A recording run with the Test Write bit of the write parameters page: the drive answers it
// as a recording and the disc stays as it was; media without the bit record for real.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

using namespace vor_spti;

constexpr uint32_t kBlock = 2048;
constexpr uint32_t kBlocks = 64;
constexpr uint32_t kPerWrite = 32;

// A DVD-R, a CD-R and a DVD+R writer; their images are named after the run, so that every
// run starts from blank discs. Target 0 writes its commands to a log file.
std::string writers(int run = 0) {
  const std::string n = std::to_string(run);
  return "[Scenario]\nAdapters=1\n"
         "[Adapter0]\nTargets=3\nMaxTransfer=65536\n"
         "[Adapter0.Target0]\nProduct=DVDR WRITER\nMedium=DVD-R\nImage=dvdr" + n + ".img\nCommandLog=dvdr.log\n"
         "[Adapter0.Target1]\nProduct=CDR WRITER\nMedium=CD-R\nImage=cdr" + n + ".img\n"
         "[Adapter0.Target2]\nProduct=DVDPLUSR WRITER\nMedium=DVD+R\nImage=dvdplusr" + n + ".img\n";
}

std::vector<uint8_t> write10(int64_t lba, uint32_t blocks) {
  const uint32_t a = static_cast<uint32_t>(lba);
  return {0x2A, 0, uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), 0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
}

class TestWrite : public VirtualDriveFixture {
 protected:
  void SetUp() override { load(writers()); }

  // Page 05 as the drive has it, changed by `edit`, sent back with MODE SELECT(10).
  void selectWriteParameters(uint8_t target, const std::function<void(uint8_t* page)>& edit) {
    std::vector<uint8_t> sense(8 + 60);
    ASSERT_TRUE(aspi.exec(0, target, {0x5A, 0x08, 0x05, 0, 0, 0, 0, 0, uint8_t(sense.size()), 0}, Dir::In, sense.data(),
                          static_cast<uint32_t>(sense.size()))
                    .good());
    const size_t length = 8 + 2 + sense[9];
    sense.resize(length);
    sense[0] = sense[1] = 0;  // the mode data length is reserved in MODE SELECT
    edit(sense.data() + 8);
    ASSERT_TRUE(aspi.exec(0, target, {0x55, 0x10, 0, 0, 0, 0, 0, 0, uint8_t(length), 0}, Dir::Out, sense.data(),
                          static_cast<uint32_t>(length))
                    .good());
  }
  void testWrite(uint8_t target, bool on, uint8_t writeType) {
    selectWriteParameters(target, [&](uint8_t* page) {
      page[2] = static_cast<uint8_t>((page[2] & 0xE0) | (on ? 0x10 : 0) | writeType);
    });
  }
  bool good(uint8_t target, const std::vector<uint8_t>& cdb) { return aspi.exec(0, target, cdb, Dir::None, nullptr, 0).good(); }
  bool writeBlocks(uint8_t target, int64_t lba, uint32_t blocks) {
    std::vector<uint8_t> data(size_t(kPerWrite) * kBlock, 0x5A);
    for (uint32_t done = 0; done < blocks;) {
      const uint32_t n = std::min(kPerWrite, blocks - done);
      if (!aspi.exec(0, target, write10(lba + done, n), Dir::Out, data.data(), n * kBlock).good()) return false;
      done += n;
    }
    return true;
  }
  uint8_t discStatus(uint8_t target) {
    std::vector<uint8_t> di(34);
    EXPECT_TRUE(aspi.exec(0, target, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, Dir::In, di.data(), 34).good());
    return di[2] & 0x03;
  }
  uint32_t nextWritable(uint8_t target) {
    std::vector<uint8_t> ti(40);
    EXPECT_TRUE(aspi.exec(0, target, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 40, 0}, Dir::In, ti.data(), 40).good());
    return be32(ti.data() + 12);
  }
  size_t imageBytes(const std::string& name) { return ScenarioFolder::readBytes(folder.file(name)).size(); }
};

const std::vector<uint8_t> kSync = {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const std::vector<uint8_t> kCloseTrack = {0x5B, 0, 1, 0, 0, 0xFF, 0, 0, 0, 0};
const std::vector<uint8_t> kCloseSession = {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0};

// The roads of the recorders that page 05 governs: each goes through a whole recording under
// test write, and the disc is blank afterwards with nothing in its image.
TEST_F(TestWrite, ASimulatedRecordingLeavesTheDiscBlank) {
  struct Road {
    const char* what;
    uint8_t target;
    const char* image;  // its name before the run's number
    uint8_t writeType;
    std::function<void()> record;
  };
  const Road roads[] = {
      {"DVD-R, reserved track and SYNCHRONIZE CACHE", 0, "dvdr", 2,
       [&] {
         ASSERT_TRUE(good(0, {0x53, 0, 0, 0, 0, 0, 0, 0, kBlocks, 0}));
         ASSERT_TRUE(writeBlocks(0, 0, kBlocks));
         ASSERT_TRUE(good(0, kSync));
       }},
      {"DVD-R incremental, closed track and session", 0, "dvdr", 0,
       [&] {
         ASSERT_TRUE(writeBlocks(0, 0, kBlocks));
         // The drive goes through the recording: the track grows as it would.
         EXPECT_EQ(nextWritable(0), kBlocks);
         ASSERT_TRUE(good(0, kSync));
         ASSERT_TRUE(good(0, kCloseTrack));
         ASSERT_TRUE(good(0, kCloseSession));
       }},
      {"CD-R track at once", 1, "cdr", 1,
       [&] {
         ASSERT_TRUE(writeBlocks(1, 0, kBlocks));
         ASSERT_TRUE(good(1, kSync));
         ASSERT_TRUE(good(1, kCloseTrack));
         // A second track follows the first one's simulated blocks.
         ASSERT_TRUE(writeBlocks(1, nextWritable(1), kPerWrite));
         ASSERT_TRUE(good(1, kCloseTrack));
         ASSERT_TRUE(good(1, kCloseSession));
       }},
      {"CD-R session at once", 1, "cdr", 2,
       [&] {
         const uint32_t leadOut = kBlocks;
         const std::vector<uint8_t> cue = {0x41, 0x00, 0x00, 0x14, 0, 0, 0, 0,     0x41, 0x01, 0x00, 0x10, 0, 0, 0, 0,
                                           0x41, 0x01, 0x01, 0x10, 0, 0, 2, 0,     0x41, 0xAA, 0x01, 0x14, 0, 0,
                                           uint8_t(2 + leadOut / 75),              uint8_t(leadOut % 75)};
         ASSERT_TRUE(aspi.exec(0, 1, {0x5D, 0, 0, 0, 0, 0, 0, 0, uint8_t(cue.size()), 0}, Dir::Out,
                               const_cast<uint8_t*>(cue.data()), static_cast<uint32_t>(cue.size()))
                         .good());
         ASSERT_TRUE(writeBlocks(1, -150, 150 + kBlocks));  // the pregap and the track
         ASSERT_TRUE(good(1, kSync));
       }},
  };
  int run = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    load(writers(++run));
    const std::string image = road.image + std::to_string(run) + ".img";
    testWrite(road.target, true, road.writeType);
    road.record();
    EXPECT_EQ(discStatus(road.target), 0) << "the disc reads blank";
    EXPECT_EQ(nextWritable(road.target), 0u);
    EXPECT_EQ(imageBytes(image), 0u) << "no block reached the image";
    // The same drive then records for real once the bit is cleared.
    testWrite(road.target, false, road.target == 1 ? 1 : 0);
    ASSERT_TRUE(writeBlocks(road.target, 0, kPerWrite));
    EXPECT_EQ(imageBytes(image), size_t(kPerWrite) * kBlock);
  }
}

TEST_F(TestWrite, ClearingTheBitMidRunGivesTheDiscBackAsItWas) {
  testWrite(0, true, 0);
  ASSERT_TRUE(writeBlocks(0, 0, kPerWrite));
  EXPECT_EQ(discStatus(0), 1) << "appendable while the test runs";
  // A saved scenario keeps the disc as it was before the test.
  const std::string saved = folder.file("during.ini");
  ASSERT_TRUE(aspi.saveScenario(saved));
  testWrite(0, false, 0);
  EXPECT_EQ(discStatus(0), 0);
  EXPECT_EQ(nextWritable(0), 0u);
  ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  EXPECT_EQ(discStatus(0), 0);
}

// DVD+R has no test write (its recording knows no page 05): the drive records what it gets,
// as a real one does, so a host that asks for a simulation there writes the disc.
TEST_F(TestWrite, ADvdPlusRRecordsWhateverTheBitSays) {
  testWrite(2, true, 0);
  ASSERT_TRUE(writeBlocks(2, 0, kBlocks));
  ASSERT_TRUE(good(2, kSync));
  EXPECT_EQ(imageBytes("dvdplusr0.img"), size_t(kBlocks) * kBlock);
  EXPECT_NE(discStatus(2), 0);
}

// The command log file: one line per command in order, with its CDB, status, sense and the
// start of its data out.
TEST_F(TestWrite, TheCommandLogFileHoldsEveryCommandOfItsTarget) {
  testWrite(0, true, 2);
  ASSERT_TRUE(good(0, {0x00, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(aspi.exec(0, 0, write10(16, 1), Dir::Out, std::vector<uint8_t>(kBlock).data(), kBlock).good());
  ASSERT_TRUE(good(1, {0x00, 0, 0, 0, 0, 0}));  // another target's command is not in this log
  load("[Scenario]\nAdapters=0\n");  // the drive lets go of the file
  const std::vector<uint8_t> bytes = ScenarioFolder::readBytes(folder.file("dvdr.log"));
  std::istringstream text(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line.substr(0, line.find('\r')));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("CDB 5a080500000000004400 STATUS 00 SENSE 0/00/00", 0), 0u) << lines[0];
  // MODE SELECT(10) of the header and page 05, whose byte 2 asks for test write and write type 2.
  const std::string select = "CDB 55100000000000004000 STATUS 00 SENSE 0/00/00 OUT " + std::string(16, '0') + "0536";
  EXPECT_EQ(lines[1].rfind(select, 0), 0u) << lines[1];
  ASSERT_GE(lines[1].size(), select.size() + 2);
  EXPECT_EQ(std::stoi(lines[1].substr(select.size(), 2), nullptr, 16) & 0x1F, 0x12) << lines[1];
  EXPECT_EQ(lines[1].size() - lines[1].find(" OUT ") - 5, 2u * 64) << "the header and the whole page";
  EXPECT_EQ(lines[2], "CDB 000000000000 STATUS 00 SENSE 0/00/00");
  // A refused WRITE: its sense, and the first 64 of its 2048 bytes.
  EXPECT_EQ(lines[3], "CDB 2a000000001000000100 STATUS 02 SENSE 5/21/02 OUT " + std::string(128, '0'));
}

}  // namespace
}  // namespace vor_spti_test

// Drives that remember their discs: what one run records, the next run (a fresh load of the
// module, as a new process makes) finds, through the state file beside the image.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "tests/platform/vor_spti/AspiClient.h"
#include "tests/platform/vor_spti/ScenarioFolder.h"
#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

constexpr uint32_t kBlock = 2048;

// Target 0 a DVD-R and target 1 a BD-R that remember; target 2 a DVD-R that does not.
const char kRemembering[] =
    "[Scenario]\nAdapters=1\n"
    "[Adapter0]\nTargets=3\nMaxTransfer=65536\n"
    "[Adapter0.Target0]\nMedium=DVD-R\nStatus=blank\nImage=dvd.img\nPersist=1\n"
    "[Adapter0.Target1]\nMedium=BD-R\nStatus=blank\nImage=bd.img\nPersist=1\n"
    "[Adapter0.Target2]\nMedium=DVD-R\nStatus=blank\nImage=plain.img\n";

std::vector<uint8_t> be32Bytes(uint32_t v) {
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

std::vector<uint8_t> cdb10(uint8_t opcode, int64_t lba, uint32_t blocks) {
  const auto a = be32Bytes(static_cast<uint32_t>(lba));
  return {opcode, 0, a[0], a[1], a[2], a[3], 0, uint8_t(blocks >> 8), uint8_t(blocks), 0};
}

std::vector<uint8_t> blocksOf(uint32_t blocks, uint8_t seed) {
  std::vector<uint8_t> data(size_t(blocks) * kBlock);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(seed + i / 7);
  return data;
}

class RememberedDisc : public ::testing::Test {
 protected:
  void SetUp() override {
    scenario = folder.write("scenario.ini", kRemembering);
    startRun();
  }
  // Ends the run as a process ends its use of the module, and starts the next one.
  void startRun() {
    aspi.reset();
    aspi = std::make_unique<AspiClient>();
    ASSERT_TRUE(aspi->loaded());
    ASSERT_TRUE(aspi->loadScenario(scenario)) << aspi->lastError();
  }
  CommandOutcome run(uint8_t target, const std::vector<uint8_t>& cdb, Dir dir = Dir::None, void* buffer = nullptr,
                     uint32_t length = 0) {
    return aspi->exec(0, target, cdb, dir, buffer, length);
  }
  CommandOutcome write(uint8_t target, int64_t lba, const std::vector<uint8_t>& data) {
    return run(target, cdb10(0x2A, lba, uint32_t(data.size() / kBlock)), Dir::Out, const_cast<uint8_t*>(data.data()),
               uint32_t(data.size()));
  }
  std::vector<uint8_t> read(uint8_t target, int64_t lba, uint32_t blocks) {
    std::vector<uint8_t> out(size_t(blocks) * kBlock);
    const CommandOutcome o = run(target, cdb10(0x28, lba, blocks), Dir::In, out.data(), uint32_t(out.size()));
    EXPECT_TRUE(o.good()) << "READ(10) at " << lba;
    return out;
  }
  std::vector<uint8_t> discInformation(uint8_t target) {
    std::vector<uint8_t> di(34);
    EXPECT_TRUE(run(target, {0x51, 0, 0, 0, 0, 0, 0, 0, 34, 0}, Dir::In, di.data(), 34).good());
    return di;
  }
  // The next writable address of the disc's open track, or -1 when it has none.
  int64_t nextWritable(uint8_t target) {
    std::vector<uint8_t> ti(40);
    EXPECT_TRUE(run(target, {0x52, 0x01, 0, 0, 0, 0xFF, 0, 0, 40, 0}, Dir::In, ti.data(), 40).good());
    return (ti[7] & 0x01) ? int64_t(be32(ti.data() + 12)) : -1;
  }
  // A finalised DVD-R of one track of `data`, recorded as a disc-at-once writer records it.
  void recordFinalised(uint8_t target, const std::vector<uint8_t>& data) {
    const auto size = be32Bytes(uint32_t(data.size() / kBlock));
    ASSERT_TRUE(run(target, {0x53, 0, 0, 0, 0, size[0], size[1], size[2], size[3], 0}).good());
    ASSERT_TRUE(write(target, 0, data).good());
    ASSERT_TRUE(run(target, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
    ASSERT_TRUE(run(target, {0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
    ASSERT_TRUE(run(target, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());
  }
  std::string stateKey(const std::string& state, const char* section, const char* key) {
    char buf[256] = {};
    GetPrivateProfileStringA(section, key, "", buf, sizeof buf, state.c_str());
    return buf;
  }

  ScenarioFolder folder;
  std::string scenario;
  std::unique_ptr<AspiClient> aspi;
};

TEST_F(RememberedDisc, FinalisedDiscComesBackFinalisedAndRefusesFurtherWrites) {
  const auto data = blocksOf(16, 3);
  recordFinalised(0, data);
  // Written at the session's close, not only when the run ends: a run that is killed now
  // leaves the disc as recorded.
  const std::string state = folder.file("dvd.img.state");
  EXPECT_EQ(stateKey(state, "Medium", "Status"), "complete");
  EXPECT_EQ(stateKey(state, "Medium.Track1", "State"), "complete");

  startRun();
  const auto di = discInformation(0);
  EXPECT_EQ(di[2] & 0x03, 2) << "disc status complete";
  EXPECT_EQ(nextWritable(0), -1);
  EXPECT_TRUE(read(0, 0, 16) == data);
  const CommandOutcome more = write(0, 16, blocksOf(1, 9));
  EXPECT_EQ(more.key, 5);
  EXPECT_EQ(more.asc, 0x30);
  EXPECT_EQ(more.ascq, 0x05);
  const CommandOutcome reserve = run(0, {0x53, 0, 0, 0, 0, 0, 0, 0, 16, 0});
  EXPECT_FALSE(reserve.good()) << "no track may be reserved on a finalised disc";

  // The drive without Persist forgets: it left no state file, and its disc is blank again.
  recordFinalised(2, data);
  startRun();
  EXPECT_EQ(discInformation(2)[2] & 0x03, 0) << "disc status blank";
  EXPECT_EQ(GetFileAttributesA(folder.file("plain.img.state").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(RememberedDisc, AppendableDiscTakesItsNextSessionInTheNextRun) {
  const auto first = blocksOf(16, 1);
  ASSERT_TRUE(write(1, 0, first).good());
  ASSERT_TRUE(run(1, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  ASSERT_TRUE(run(1, {0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
  ASSERT_TRUE(run(1, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());  // BD-R: the session closes, the disc stays open

  startRun();
  EXPECT_EQ(discInformation(1)[2] & 0x03, 1) << "disc status appendable";
  const int64_t next = nextWritable(1);
  ASSERT_GE(next, 16);
  const auto second = blocksOf(8, 2);
  ASSERT_TRUE(write(1, next, second).good());
  ASSERT_TRUE(run(1, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
  ASSERT_TRUE(run(1, {0x5B, 0, 1, 0, 0, 2, 0, 0, 0, 0}).good());
  ASSERT_TRUE(run(1, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());

  startRun();
  const auto di = discInformation(1);
  EXPECT_EQ(di[2] & 0x03, 1);
  EXPECT_EQ(di[4], 3) << "sessions: two recorded and the open one";
  EXPECT_TRUE(read(1, 0, 16) == first);
  EXPECT_TRUE(read(1, next, 8) == second);
}

TEST_F(RememberedDisc, StateFileThatDoesNotFitTheDriveIsIgnored) {
  aspi.reset();
  const std::string image = folder.file("dvd.img");
  const std::string recorded = "Status=complete\nLastSession=closed\nTracks=1\n";
  const std::string track = "[Medium.Track1]\nSession=1\nStart=0\nSize=16\nWritten=16\nState=complete\n";
  struct Case {
    const char* what;
    std::string state;
    bool imageThere;
    int status;  // as READ DISC INFORMATION gives it
  };
  // The folder's own name: earlier versions wrote the key relative to the folder their
  // process ran in, here the one above.
  const std::string own = folder.path().substr(folder.path().find_last_of('\\') + 1);
  std::string otherSpelling = image;
  for (char& c : otherSpelling) c = c == '\\' ? '/' : char(toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"one that fits", "[Medium]\nMedium=DVD-R\nImage=" + image + "\n" + recorded + track, true, 2},
      {"its image by another spelling", "[Medium]\nMedium=DVD-R\nImage=" + otherSpelling + "\n" + recorded + track,
       true, 2},
      {"an earlier version's relative key", "[Medium]\nMedium=DVD-R\nImage=" + own + "\\dvd.img\n" + recorded + track,
       true, 2},
      {"a relative key of another image", "[Medium]\nMedium=DVD-R\nImage=" + own + "\\other.img\n" + recorded + track,
       true, 0},
      {"another medium", "[Medium]\nMedium=CD-R\nImage=" + image + "\n" + recorded + track, true, 0},
      {"another image", "[Medium]\nMedium=DVD-R\nImage=" + folder.file("other.img") + "\n" + recorded + track, true, 0},
      {"a malformed one", "[Medium]\nMedium=DVD-R\nImage=" + image + "\nStatus=burnt\nTracks=1\n" + track, true, 0},
      {"its image gone", "[Medium]\nMedium=DVD-R\nImage=" + image + "\n" + recorded + track, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeleteFileA(image.c_str());
    if (c.imageThere) folder.writeBytes("dvd.img", blocksOf(16, 5));
    folder.write("dvd.img.state", c.state);
    startRun();
    EXPECT_EQ(discInformation(0)[2] & 0x03, c.status);
    aspi.reset();
  }
}

// The state file holds the image's whole path, and a scenario named another way (relative to
// the current folder, through "..") still finds the disc it recorded.
TEST_F(RememberedDisc, TheDiscComesBackHoweverTheScenarioIsNamed) {
  recordFinalised(0, blocksOf(16, 3));
  char whole[MAX_PATH];
  ASSERT_GT(GetFullPathNameA(folder.file("dvd.img").c_str(), sizeof whole, whole, nullptr), 0u);
  EXPECT_EQ(stateKey(folder.file("dvd.img.state"), "Medium", "Image"), whole);

  char before[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
  const std::string own = folder.path().substr(folder.path().find_last_of('\\') + 1);
  for (const std::string& named : {std::string("scenario.ini"), "..\\" + own + "\\.\\scenario.ini"}) {
    SCOPED_TRACE(named);
    scenario = named;
    startRun();
    EXPECT_EQ(discInformation(0)[2] & 0x03, 2) << "disc status complete";
    EXPECT_EQ(nextWritable(0), -1);
  }
  SetCurrentDirectoryA(before);
}

// Once its state is gone the disc is blank, and so is its image: bytes of the earlier disc
// behind what the next recording writes would make the image no copy of the disc.
TEST_F(RememberedDisc, ABlankDiscStartsWithAnEmptyImage) {
  recordFinalised(0, blocksOf(16, 3));
  recordFinalised(2, blocksOf(16, 4));
  ASSERT_TRUE(DeleteFileA(folder.file("dvd.img.state").c_str()));
  startRun();
  for (uint8_t target : {0, 2}) {
    SCOPED_TRACE(int(target));
    EXPECT_EQ(discInformation(target)[2] & 0x03, 0) << "disc status blank";
    EXPECT_EQ(ScenarioFolder::readBytes(folder.file(target == 0 ? "dvd.img" : "plain.img")).size(), 0u);
  }
  const auto data = blocksOf(4, 6);
  recordFinalised(0, data);
  EXPECT_TRUE(ScenarioFolder::readBytes(folder.file("dvd.img")) == data);
}

// Every medium a drive records comes back in the next run as the drive left it: the disc's
// profile, its disc and track information, its capacity and its blocks. A DVD-RW that the
// drive formatted is recorded as restricted overwrite and still belongs to the scenario's
// DVD-RW.
TEST_F(RememberedDisc, EveryRecordedMediumComesBackAsTheDriveLeftIt) {
  struct Case {
    const char* medium;
    int formatType;  // FORMAT UNIT of this type first (written in place), or -1: written in sequence
  };
  const Case cases[] = {
      {"CD-R", -1},     {"CD-RW", -1},     {"DVD-R", -1},    {"DVD-R-DL", -1},   {"DVD-RW", -1},
      {"DVD+R", -1},    {"DVD+R-DL", -1},  {"BD-R", -1},     {"DVD-RW", 0x15},   {"DVD-RW-RO", 0x00},
      {"DVD+RW", 0x26}, {"DVD-RAM", 0x00}, {"BD-RE", 0x00},
  };
  struct View {
    std::vector<std::vector<uint8_t>> replies;
    bool operator==(const View& other) const { return replies == other.replies; }
  };
  auto view = [&] {
    View v;
    auto ask = [&](const std::vector<uint8_t>& cdb, uint32_t length) {
      std::vector<uint8_t> reply(length);
      EXPECT_TRUE(run(0, cdb, Dir::In, reply.data(), length).good()) << "opcode " << int(cdb[0]);
      v.replies.push_back(reply);
    };
    ask({0x46, 0x02, 0, 0, 0, 0, 0, 0, 8, 0}, 8);  // the current profile
    ask({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8);
    const auto di = discInformation(0);
    v.replies.push_back(di);
    for (uint8_t track = 1; track <= di[6]; ++track) ask({0x52, 0x01, 0, 0, 0, track, 0, 0, 40, 0}, 40);
    v.replies.push_back(read(0, 0, 16));
    return v;
  };
  const auto data = blocksOf(16, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.medium) + (c.formatType < 0 ? " in sequence" : " in place"));
    aspi.reset();
    DeleteFileA(folder.file("m.img").c_str());
    DeleteFileA(folder.file("m.img.state").c_str());
    scenario = folder.write("media.ini", std::string("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                                                     "[Adapter0.Target0]\nImage=m.img\nPersist=1\nCapacity=4096\n"
                                                     "ImmediatePolls=0\nMedium=") + c.medium + "\n");
    startRun();
    if (c.formatType < 0) {
      ASSERT_TRUE(write(0, 0, data).good());
      ASSERT_TRUE(run(0, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
      ASSERT_TRUE(run(0, {0x5B, 0, 1, 0, 0, 1, 0, 0, 0, 0}).good());
      ASSERT_TRUE(run(0, {0x5B, 0, 2, 0, 0, 0, 0, 0, 0, 0}).good());
    } else {
      std::vector<uint8_t> format = {0, 0x02, 0, 8, 0, 0, 0x10, 0, uint8_t(c.formatType << 2), 0, 0, 0};
      ASSERT_TRUE(run(0, {0x04, 0x11, 0, 0, 0, 0}, Dir::Out, format.data(), uint32_t(format.size())).good());
      ASSERT_TRUE(write(0, 0, data).good());
      ASSERT_TRUE(run(0, {0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}).good());
    }
    const View before = view();
    startRun();
    EXPECT_TRUE(view() == before);
    EXPECT_TRUE(read(0, 0, 16) == data);
  }
}

}  // namespace
}  // namespace vor_spti_test

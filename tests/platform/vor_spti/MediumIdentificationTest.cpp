// What a medium carries besides its data, as a scenario gives it: CD-Text packs behind READ
// TOC format 5, the manufacturer and media type in the pre-recorded structures of DVD and BD
// media, and the burst cutting area; a saved scenario keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/vor_spti/VirtualDriveFixture.h"

namespace vor_spti_test {
namespace {

// Loads scenarios that give a medium identifying data and looks for those bytes at fixed offsets
// in the replies. Replies are fetched in two steps, the length first and then the whole, so a
// wrong length field shows in the size of the result. Two tests run their checks a second time
// after saving and reloading, which proves that the data came through the saved file.
class MediumIdentification : public VirtualDriveFixture {
 protected:
  void loadTarget(const std::string& target) {
    load("[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n[Adapter0.Target0]\n" + target);
  }
  std::vector<uint8_t> read(const std::vector<uint8_t>& cdb, uint32_t length) {
    std::vector<uint8_t> buf(length);
    const CommandOutcome o = aspi.exec(0, 0, cdb, Dir::In, buf.data(), length);
    EXPECT_TRUE(o.good()) << std::hex << int(cdb[0]) << " " << int(o.key) << "/" << int(o.asc);
    return buf;
  }
  // The whole reply: its length first, then all of it.
  std::vector<uint8_t> whole(std::vector<uint8_t> cdb, size_t lengthAt) {
    // lengthAt is the index of the allocation length's high byte. The first request has room for
    // the 4-byte header alone; the length in it leaves out its own two bytes, so a field of 38
    // means a reply of 40.
    cdb[lengthAt] = 0;
    cdb[lengthAt + 1] = 4;
    const auto header = read(cdb, 4);
    const uint32_t length = be16(header.data()) + 2u;
    cdb[lengthAt] = uint8_t(length >> 8);
    cdb[lengthAt + 1] = uint8_t(length);
    return read(cdb, length);
  }
  std::vector<uint8_t> structure(uint8_t mediaType, uint8_t format) {
    // This command has its allocation length at byte 8, READ TOC has it at byte 7.
    return whole({0xAD, mediaType, 0, 0, 0, 0, 0, format, 0, 0, 0, 0}, 8);
  }
  static std::string text(const std::vector<uint8_t>& r, size_t at, size_t n) {
    return std::string(r.begin() + at, r.begin() + at + n);
  }
};

TEST_F(MediumIdentification, CdTextPacksFollowTheHeaderAndAShortTailIsNoPack) {
  // Two whole 18-byte packs and 5 bytes over, 41 in all. The reply must hold 4 + 36 bytes, without
  // the tail, and the rising fill makes a shift visible.
  std::vector<uint8_t> packs(2 * 18 + 5);
  for (size_t i = 0; i < packs.size(); ++i) packs[i] = uint8_t(0x80 + i);
  folder.writeBytes("album.cdt", packs);
  loadTarget("Medium=CD-ROM\nImage=cd.img\nCdTextFile=album.cdt\n");
  // The first round ends by loading the saved file, so the second one checks what that file kept.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after saving" : "as loaded");
    const auto toc = whole({0x43, 0, 0x05, 0, 0, 0, 0, 0, 0, 0}, 7);
    ASSERT_EQ(toc.size(), 4u + 36u);
    EXPECT_EQ(std::vector<uint8_t>(toc.begin() + 4, toc.end()), std::vector<uint8_t>(packs.begin(), packs.begin() + 36));
    const std::string saved = folder.file("saved.ini");
    ASSERT_TRUE(aspi.saveScenario(saved));
    ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  }
  loadTarget("Medium=CD-ROM\nImage=cd.img\n");
  EXPECT_EQ(whole({0x43, 0, 0x05, 0, 0, 0, 0, 0, 0, 0}, 7).size(), 4u) << "without packs the header alone";
  EXPECT_FALSE(aspi.loadScenario(folder.write("missing.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                                                            "[Adapter0.Target0]\nMedium=CD-ROM\nCdTextFile=none.cdt\n")));
}

TEST_F(MediumIdentification, ManufacturerMediaTypeAndBcaWhereEachMediumCarriesThem) {
  // The Bca value is hexadecimal: ten digits give the five bytes 01 02 40 15 07, and zeros fill up
  // the 64-byte area.
  const std::string ids = "MediaManufacturer=MILLENIA\nMediaTypeId=M01\nBca=0102401507\n";
  loadTarget("Medium=DVD+R\nImage=d.img\n" + ids);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after saving" : "as loaded");
    const auto adip = structure(0, 0x11);
    // The 4 is the structure's header; the second number is the offset within the structure
    // itself.
    EXPECT_EQ(text(adip, 4 + 19, 8), "MILLENIA");
    EXPECT_EQ(text(adip, 4 + 27, 3), "M01");
    const auto bca = structure(0, 0x03);
    ASSERT_EQ(bca.size(), 4u + 64u);
    EXPECT_EQ(std::vector<uint8_t>(bca.begin() + 4, bca.begin() + 10), (std::vector<uint8_t>{1, 2, 0x40, 0x15, 7, 0}));
    const std::string saved = folder.file("saved.ini");
    ASSERT_TRUE(aspi.saveScenario(saved));
    ASSERT_TRUE(aspi.loadScenario(saved)) << aspi.lastError();
  }

  // A DVD-R's pre-recorded lead-in holds the manufacturer six characters to a field.
  loadTarget("Medium=DVD-R\nImage=d.img\nMediaManufacturer=MAKERSDISC12\n");
  const auto leadIn = structure(0, 0x0E);
  // Each 8-byte field starts with its number, 3 at offset 20 and 4 at offset 28, followed by six
  // characters, so the twelve-character name is split in half.
  EXPECT_EQ(leadIn[20], 3);
  EXPECT_EQ(text(leadIn, 21, 6), "MAKERS");
  EXPECT_EQ(leadIn[28], 4);
  EXPECT_EQ(text(leadIn, 29, 6), "DISC12");

  loadTarget("Medium=BD-R\nImage=b.img\n" + ids);
  const auto info = structure(1, 0x00);
  // BD has room for six characters of the manufacturer, so MILLENIA is cut to MILLEN, while the
  // DVD+R above gives all eight.
  EXPECT_EQ(text(info, 4 + 100, 6), "MILLEN");
  EXPECT_EQ(text(info, 4 + 106, 3), "M01");
  const auto bdBca = structure(1, 0x03);
  EXPECT_EQ(std::vector<uint8_t>(bdBca.begin() + 4, bdBca.begin() + 10), (std::vector<uint8_t>{1, 2, 0x40, 0x15, 7, 0}));

  // 65 bytes are 130 hex digits, one byte above the limit.
  EXPECT_FALSE(aspi.loadScenario(folder.write("long.ini", "[Scenario]\nAdapters=1\n[Adapter0]\nTargets=1\n"
                                                         "[Adapter0.Target0]\nMedium=BD-R\nBca=" +
                                                             std::string(65 * 2, 'A') + "\n")))
      << "a BCA is 64 bytes at most";
}

}  // namespace
}  // namespace vor_spti_test

// GET CONFIGURATION, the feature cache and the disc-type detection against virtual drives:
// the requests as the module logged them and the cache's effect on what reaches the drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/OrbxExports.h"
#include "device/CDInfoRecord.h"
#include "device/DriverCommand.h"
#include "device/MmcConfiguration.h"
#include "device/MmcDiscInfo.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;
using devtest::FaultKind;

class MmcConfiguration : public devtest::MmcDriveTest {
protected:
    // rt (byte 1) and starting feature (bytes 2-3) of the logged GET CONFIGURATION requests.
    std::vector<std::pair<int, int>> configurationRequests(int target = 0)
    {
        std::vector<std::pair<int, int>> all;
        for (const Bytes& cdb : cdbsOf(0x46, target))
            all.push_back({cdb[1], cdb[2] << 8 | cdb[3]});
        return all;
    }
};

TEST_F(MmcConfiguration, DiscTypeOfEveryMediumTheModuleOffers)
{
    struct Case {
        const char* medium;
        int index;
        const char* name;
        const char* family;
        int category;
        bool erasable;
    };
    const Case cases[] = {
        {"CD-ROM", 0, "CD-ROM", "CD", 0, false},        {"CD-R", 1, "CD-R", "CD", 0, false},
        {"CD-RW", 2, "CD-RW", "CD", 0, true},           {"DVD-ROM", 3, "DVD-ROM", "DVD", 1, false},
        {"DVD-RAM", 4, "DVD-RAM", "DVD", 1, true},      {"DVD-R", 5, "DVD-R", "DVD", 1, false},
        {"DVD+R", 6, "DVD+R", "DVD", 1, false},         {"DVD-RW", 7, "DVD-RW", "DVD", 1, true},
        {"DVD+RW", 8, "DVD+RW", "DVD", 1, true},        {"DVD+R-DL", 9, "DVD+R DL", "DVD", 1, false},
        {"DVD-RW-RO", 10, "DVD-RW (RO)", "DVD", 1, true}, {"BD-ROM", 13, "BD-ROM", "BD", 2, false},
        {"BD-R", 14, "BD-R", "BD", 2, false},           {"BD-RE", 16, "BD-RE", "BD", 2, true},
        {"none", -1, "UNKNOWN", "UNKNOWN", -1, false},
    };
    std::vector<std::string> sections;
    for (const Case& c : cases)
        sections.push_back(std::string("Medium=") + c.medium + "\n");
    ASSERT_TRUE(load(sections));
    for (int t = 0; t < static_cast<int>(std::size(cases)); ++t) {
        const Case& c = cases[t];
        SCOPED_TRACE(c.medium);
        orbx::CDInfoRecord record;
        ASSERT_TRUE(DetectDiscType(context(t), &record));
        EXPECT_EQ(record.discTypeIndex, c.index);
        ASSERT_NE(record.discTypeName, nullptr);
        EXPECT_STREQ(record.discTypeName, c.name);
        ASSERT_NE(record.familyName, nullptr);
        EXPECT_STREQ(record.familyName, c.family);
        EXPECT_EQ(record.category, c.category);
        EXPECT_EQ(record.erasable != 0, c.erasable);
        // The current profile is read with exactly 16 bytes of feature 1 and 30 s.
        const std::vector<Bytes> asked = cdbsOf(0x46, t);
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked[1], (Bytes{0x46, 2, 0, 1, 0, 0, 0, 0, 16, 0}));
    }
}

TEST_F(MmcConfiguration, Profile0010GoesToTheDvdBookType)
{
    ASSERT_TRUE(load({"Medium=DVD-ROM\n"}));
    struct Case {
        std::uint8_t bookType;
        int index;
        const char* name;
        bool erasable;
    };
    const Case cases[] = {{10, 6, "DVD+R", false}, {3, 10, "DVD-RW (RO)", true}, {9, 8, "DVD+RW", true},
                          {1, 4, "DVD-RAM", true}, {14, -1, "UNKNOWN", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bookType));
        // A physical format structure of 2048 bytes + the 4-byte header.
        Bytes structure(2052, 0);
        structure[0] = 0x08;
        structure[1] = 0x02;
        structure[4] = static_cast<std::uint8_t>(c.bookType << 4);
        ASSERT_TRUE(answer(0xAD, structure));
        orbx::CDInfoRecord record;
        ASSERT_TRUE(DetectDiscType(context(), &record));
        EXPECT_EQ(record.discTypeIndex, c.index);
        EXPECT_STREQ(record.discTypeName, c.name);
        EXPECT_STREQ(record.familyName, "DVD");
        EXPECT_EQ(record.category, 1);
        EXPECT_EQ(record.erasable != 0, c.erasable);
    }
    // The other mapping of book types, kept as its callers use it.
    const int books[][2] = {{0, 3}, {1, 4}, {2, 5}, {3, 7}, {9, 8}, {10, 6}, {14, 9}, {4, -1}, {15, -1}};
    for (const auto& b : books)
        EXPECT_EQ(DvdBookTypeToDiscType(b[0]), b[1]) << b[0];
}

TEST_F(MmcConfiguration, CdRulesWithoutConfiguration)
{
    ASSERT_TRUE(load({"Medium=CD-R\n"}));
    refuse(0x46);
    struct Case {
        int discStatus;  // byte 2 of the disc information; -1: none read
        int index;
        const char* name;
    };
    const Case cases[] = {{0x03, 2, "CD-RW"}, {0x00, 1, "CD-R"},  {0x01, 1, "CD-R"},
                          {0x02, 0, "CD-ROM"}, {0x12, 2, "CD-RW"}, {-1, 0, "CD-ROM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discStatus);
        orbx::CDInfoRecord record;
        if (c.discStatus >= 0) {
            Bytes info(34, 0);
            info[1] = 32;
            info[2] = static_cast<std::uint8_t>(c.discStatus);
            ASSERT_TRUE(answer(0x51, info));
            ASSERT_TRUE(MMCReadDiscInformation(context(), &record.discInformation, false, true));
        }
        ASSERT_TRUE(DetectDiscType(context(), &record));
        EXPECT_EQ(record.discTypeIndex, c.index);
        EXPECT_STREQ(record.discTypeName, c.name);
        EXPECT_STREQ(record.familyName, "CD");
        EXPECT_EQ(record.erasable != 0, c.index == 2);
        orbx::freeCDInfoRecord(record);
    }
}

TEST_F(MmcConfiguration, CdRwFeaturesAskedInTheirOrder)
{
    // Without the profile (its first request refused) the features decide.
    ASSERT_TRUE(load({"Medium=CD-RW\n", "Medium=CD-R\nProfiles=0009\n"}));
    for (int t = 0; t < 2; ++t) {
        fail(0x46, FaultKind::Refuse, 0, 0, 0, 1, 0, t);
        orbx::CDInfoRecord record;
        ASSERT_TRUE(DetectDiscType(context(t), &record));
        if (t == 0) {
            EXPECT_STREQ(record.discTypeName, "CD-RW");  // 0x37 is current
            EXPECT_TRUE(record.erasable);
        } else {
            EXPECT_STREQ(record.discTypeName, "CD-ROM");  // no disc information: pressed
        }
    }
    std::vector<int> order;
    for (const auto& [rt, feature] : configurationRequests(1)) {
        EXPECT_EQ(rt, 2);
        if (order.empty() || order.back() != feature)
            order.push_back(feature);
    }
    EXPECT_EQ(order, (std::vector<int>{0x01, 0x1F, 0x37, 0x21, 0x26, 0x2C}));
}

TEST_F(MmcConfiguration, WholeReplyLengthAndTheLow16BitsOfTheDataLength)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    // Data length 0x00010016: only 0x16 counts, so 26 bytes are read.
    Bytes reply(26, 0);
    reply[1] = 0x01;
    reply[3] = 0x16;
    reply[7] = 0x11;
    reply[9] = 0x01;
    reply[11] = 0x08;
    ASSERT_TRUE(answer(0x46, reply));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCGetConfiguration(context(), 2, 1, &data, 8, false, 0));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x46, 2, 0, 1, 0, 0, 0, 0, 8, 0}, {0x46, 2, 0, 1, 0, 0, 0, 0, 26, 0}}));
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0, 0, 0, 22}));
    FreeReply(data);

    // Exact: the copy's own length is written into it.
    ASSERT_TRUE(MMCGetConfigurationEx(context(), 2, 1, &data, 12, 0));
    EXPECT_EQ(Bytes(data, data + 4), (Bytes{0, 0, 0, 8}));
    FreeReply(data);

    // Wanted more than the reply has: one command, the header's dump, no copy.
    bus.clearLog();
    messages.clear();
    data = reinterpret_cast<std::uint8_t*>(&reply);
    EXPECT_FALSE(MMCGetConfiguration(context(), 2, 1, &data, 27, false, 0));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bus.logCount(), 1);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "00 00 00 16 00 00 00 11 \n");
}

TEST_F(MmcConfiguration, FeatureCacheAnswersWithoutTheDrive)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCGetFeature(context(), 0x2F, &data, 12));
    // The first call reads every feature: header, then the whole reply, 15 s.
    EXPECT_EQ(configurationRequests(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_EQ(bus.timeout(), 30);
    // The cached form: one descriptor behind a header holding its length and the profile.
    const std::uint32_t size = 4u + data[11];
    EXPECT_EQ(data[3], size + 4);
    EXPECT_EQ(data[6] << 8 | data[7], 0x0011);
    EXPECT_EQ(data[8] << 8 | data[9], 0x002F);
    FreeReply(data);

    bus.clearLog();
    ASSERT_TRUE(MMCGetFeature(context(), 0x2F, &data, 12));
    FreeReply(data);
    EXPECT_EQ(bus.logCount(), 0);
    // More than the cached copy holds: false, still without a command.
    EXPECT_FALSE(MMCGetFeature(context(), 0x2F, &data, static_cast<int>(size) + 9));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(bus.logCount(), 0);

    // 0x120 and above go to the drive every time.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(MMCGetFeature(context(), 0x120, &data, 8));
        FreeReply(data);
    }
    EXPECT_EQ(configurationRequests(), (std::vector<std::pair<int, int>>(4, {2, 0x120})));

    // A code missing from the all-features reply is asked alone once (1 s), then absent.
    bus.clearLog();
    EXPECT_FALSE(MMCGetFeature(context(), 0x41, &data, 12));
    EXPECT_EQ(configurationRequests(), (std::vector<std::pair<int, int>>{{2, 0x41}}));
    EXPECT_EQ(bus.timeout(), 2);
    EXPECT_FALSE(MMCGetFeature(context(), 0x41, &data, 12));
    EXPECT_EQ(bus.logCount(), 1);

    EXPECT_TRUE(MMCHasProfile(context(), 0x0011));
    EXPECT_TRUE(MMCHasProfile(context(), 0x0008));
    EXPECT_FALSE(MMCHasProfile(context(), 0x0043));
    EXPECT_EQ(bus.logCount(), 1);
}

TEST_F(MmcConfiguration, DriveWithoutConfigurationCostsTwoCommandsOnce)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n", "Medium=DVD-R\n"}));
    refuse(0x46);
    std::uint8_t* data = nullptr;
    EXPECT_FALSE(MMCGetFeature(context(), 0x2F, &data, 12));
    EXPECT_EQ(cdbs(), (std::vector<Bytes>{{0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0}, {0x46, 2, 0, 1, 0, 0, 0, 0, 8, 0}}));
    EXPECT_EQ(bus.timeout(), 20);  // the Core probe's 10 s, in half-seconds
    for (int code : {0x2F, 0x00, 0x1F, 0x11F})
        EXPECT_FALSE(MMCGetFeature(context(), code, &data, 8));
    EXPECT_EQ(bus.logCount(), 2);
    EXPECT_FALSE(MMCHasProfile(context(), 0x0011));
    EXPECT_EQ(bus.logCount(), 2);
    EXPECT_FALSE(MMCGetFeature(context(), 0x120, &data, 8));
    EXPECT_EQ(bus.logCount(), 3);

    // The all-features read alone goes out with its 15 s.
    refuse(0x46, 1000, 1);
    EXPECT_FALSE(LoadFeatureCache(context(1)));
    EXPECT_EQ(bus.timeout(0, 1), 30);
}

TEST_F(MmcConfiguration, DescriptorRunningPastTheReplyIsReadAlone)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    // Core (12 bytes) fits; DVD Read announces 8 bytes of which 6 are there.
    const Bytes reply = {0, 0, 0, 22, 0, 0, 0, 0x11, 0, 0x01, 0x03, 0x08, 0, 0, 0, 2, 1, 0, 0, 0,
                         0, 0x1F, 0x01, 0x04, 0, 0};
    ASSERT_TRUE(answer(0x46, reply));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCGetFeature(context(), 0x01, &data, 12));
    EXPECT_EQ(Bytes(data + 8, data + 20), Bytes(reply.begin() + 8, reply.begin() + 20));
    FreeReply(data);
    bus.clearLog();
    ASSERT_TRUE(MMCGetFeature(context(), 0x1F, &data, 8));
    FreeReply(data);
    EXPECT_EQ(configurationRequests(), (std::vector<std::pair<int, int>>{{2, 0x1F}, {2, 0x1F}}));
}

TEST_F(MmcConfiguration, ChangedMediumDropsTheCachedFeaturesButNotTheAbsentOnes)
{
    ASSERT_TRUE(load({"Medium=DVD-R\n"}));
    std::uint8_t* data = nullptr;
    ASSERT_TRUE(MMCGetFeature(context(), 0x2F, &data, 12));
    FreeReply(data);
    EXPECT_FALSE(MMCGetFeature(context(), 0x41, &data, 12));

    // The command is sent again and passes, but the disc it reaches may be another one.
    fail(0x00, FaultKind::Sense, 6, 0x28, 0x00, 1);
    const std::uint8_t testUnitReady[6] = {};
    EXPECT_TRUE(ExecuteDriverCommand(context(), 6, testUnitReady, 0, 2, 0, false));
    bus.clearLog();
    ASSERT_TRUE(MMCGetFeature(context(), 0x2F, &data, 12));
    FreeReply(data);
    EXPECT_EQ(configurationRequests(), (std::vector<std::pair<int, int>>{{2, 0x2F}, {2, 0x2F}}));
    EXPECT_FALSE(MMCGetFeature(context(), 0x41, &data, 12));
    EXPECT_EQ(bus.logCount(), 2);

    // Any other unit attention leaves the cache alone.
    fail(0x00, FaultKind::Sense, 6, 0x29, 0x00, 1);
    EXPECT_TRUE(ExecuteDriverCommand(context(), 6, testUnitReady, 0, 2, 0, false));
    bus.clearLog();
    ASSERT_TRUE(MMCGetFeature(context(), 0x2F, &data, 12));
    FreeReply(data);
    EXPECT_EQ(bus.logCount(), 0);
}

} // namespace

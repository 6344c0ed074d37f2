// The vendor recorder classes by drive-class index: the class each index creates, its default
// speed list and default speed, a command of its track start that marks its family, and the
// bound on waiting for a drive that never gets ready.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>

#include "drives/Dev_ATAPIRecorder.h"
#include "drives/Dev_Generic_CRD_BP4.h"
#include "drives/Dev_TEAC56S.h"
#include "drives/Dev_IMS521.h"
#include "drives/Dev_JVC2010.h"
#include "drives/Dev_Philips3600.h"
#include "drives/Dev_Sony924.h"
#include "drives/RecorderFactory.h"
#include "tests/drives/VendorRecorderFixture.h"

namespace {

using namespace vendortest;
using Speeds = std::vector<std::uint32_t>;

constexpr std::int32_t kGenericDefault = -1;  // the generic ATAPI recorder's, from page 0x2A

Speeds listOf(const std::uint32_t* list)
{
    Speeds all;
    for (; list && *list; ++list)
        all.push_back(*list);
    return all;
}

class VendorDefaults : public VendorRecorder {
public:
    template <typename Device>
    Device* open(const std::string& scenario)
    {
        return attach<Device>(scenario);
    }
};

TEST_F(VendorDefaults, EachIndexCreatesItsClassWithItsSpeedsAndDefaultSpeed)
{
    struct Case {
        std::int32_t index;
        const char* className;
        const char* set;
        Speeds speeds;
        std::int32_t defaultSpeed;
        int trackOpcode;  // a command starting a track sends that marks the family
    };
    const Speeds to4 = {1, 2, 4}, to8 = {1, 2, 4, 6, 8};
    const Case cases[] = {
        {2, "Dev_IMS521", "ims", {1}, 0, 0xE6},
        {4, "Dev_IMS521", "ims", {1}, 0, 0xE6},
        {5, "Dev_Sony924", "sony", to4, 6, 0xF5},
        {9, "Dev_HP4020", "ims", {1, 2}, 2, 0xE6},
        {11, "Dev_JVC2010", "jvc", {1, 2}, 2, 0xB3},
        {12, "Dev_TEAC", "teac", to4, 2, 0xB3},
        {14, "Dev_HP6020", "ims", {1, 2}, 6, 0xE6},
        {15, "Dev_Sony926", "sony", {1, 2, 4, 6}, 6, 0xF5},
        {16, "Dev_Yamaha400", "mmc", to4, 1, 0x15},
        {18, "Dev_MP6200S", "mp6200s", {1, 2}, 1, 0x15},
        {19, "Dev_Yamaha200", "mmc", {1, 2}, 1, 0x15},
        {29, "Dev_Yamaha4260", "mmc", to4, 1, 0x15},
        {33, "Dev_Panasonic7502", "mmc", to4, 1, 0x55},
        {38, "Dev_Plextor412", "mmc", to4, 1, 0x55},
        {40, "Dev_Yamaha4416", "mmc", to4, 1, 0x15},
        {50, "Dev_Plextor8220", "mmc", to8, 1, 0x55},
        {1, "Dev_Yamaha100", "yamaha", to4, 1, 0xE6},
        {3, "Dev_Plasmon", "plasmon", to4, 1, 0xE6},
        {13, "Dev_Panasonic", "panasonic", {1, 2}, 2, 0xE9},
        {17, "Dev_JVC2020", "jvc", {1, 2}, 6, 0xB3},
        {22, "Dev_IMS522", "ims", {1, 2}, 1, 0xE6},
        {23, "Dev_Delta", "philips", to4, kGenericDefault, 0x55},
        {24, "Dev_RO1420", "ro1420", {1, 2}, 1, 0xE6},
        {25, "Dev_HP3100", "philips", to4, kGenericDefault, 0x55},
        {28, "Dev_MP6200A", "mp6200a", to4, kGenericDefault, 0x55},
        {30, "Dev_TEAC55S", "teac", to4, 2, 0xEC},
        {32, "Dev_Sony948S", "sony", to4, 2, 0xF5},
        {34, "Dev_JVC2042", "jvc", {1, 2}, 6, 0xB3},
        {35, "Dev_HP3200", "philips", to4, kGenericDefault, 0x55},
        {37, "Dev_Philips3600", "philips", to4, kGenericDefault, 0x55},
        {41, "Dev_Mitsumi4801", "philips", to4, kGenericDefault, 0x55},
        {51, "Dev_Mitsumi4804USB", "philips", to4, kGenericDefault, 0x55},
        {53, "Dev_Phi_PRW404", "philips", to4, kGenericDefault, 0x55},
        {54, "Dev_IDE_4x4x32", "philips", to4, kGenericDefault, 0x55},
        {55, "Dev_Mitsumi4802", "philips", to4, kGenericDefault, 0x55},
        {62, "Dev_Waitec_Shuttle", "philips", to8, kGenericDefault, 0x55},
        {67, "Dev_Cyber_CW018", "philips", to8, kGenericDefault, 0x55},
        {73, "Dev_Phi_PRW1208", "philips", {1, 2, 4, 6, 8, 10, 12}, kGenericDefault, 0x55},
        {71, "Dev_Generic_CRD_BP4", "mmc", {1, 2, 4, 6, 8, 10, 12, 14, 16}, 1, 0x01},
        {57, "Dev_Plextor_PX_W1210S", "mmc", {1, 2, 4, 6, 8, 10, 12}, 1, 0x01},
        {43, "Dev_SanyoR800", "mmc", to8, 1, 0x01},
        {45, "Dev_Panasonic7582", "mmc", to4, 1, 0x51},
        {48, "Dev_HP9200", "mmc", to8, 1, 0x51},
        {59, "Dev_Panasonic7585", "mmc", to8, 1, 0x51},
        {60, "Dev_Toshiba_SDR1002", "mmc", to4, 1, 0x51},
        {44, "Dev_JVC2082", "mmc", {1, 2}, 1, 0x01},
        {39, "Dev_TEAC56S", "teac", {1, 2, 4, 6}, 2, 0x15},
        // The reader has no track start of its own: on a drive no identification named, the base's
        // vendor command goes out.
        {20, "Dev_ATAPIReader", "philips", {1, 2, 4, 6}, 6, 0xE6},
        {21, "Dev_ATAPIRecorder", "philips", {1, 2, 4, 6}, 48, 0x55},
        {31, "Dev_Sony928", "philips", {1, 2}, 8, 0x55},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(bus.load(vendorScenario(c.set)));
        EXPECT_TRUE(HasOwnRecorderClass(c.index)) << c.index;
        std::unique_ptr<ScsiDevice> r(CreateRecorder(&orbx::scsiManager(), c.index, 0));
        ASSERT_TRUE(r) << c.index;
        EXPECT_NE(std::string(typeid(*r).name()).find(c.className), std::string::npos)
            << c.index << " made " << typeid(*r).name();
        ASSERT_TRUE(r->attach(0, 0, 0)) << c.index;
        EXPECT_EQ(listOf(r->getWriteSpeeds()), c.speeds) << c.className;
        std::int32_t expected = c.defaultSpeed;
        if (expected == kGenericDefault) {
            Dev_ATAPIRecorder generic(&orbx::scsiManager());
            ASSERT_TRUE(generic.attach(0, 0, 0));
            expected = static_cast<std::int32_t>(generic.getDefaultSpeed());
        }
        EXPECT_EQ(static_cast<std::int32_t>(r->getDefaultSpeed()), expected) << c.className;
        bus.clearLog();
        r->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0);
        std::vector<int> sent;
        for (const auto& e : entries())
            sent.push_back(e.opcode);
        EXPECT_NE(std::find(sent.begin(), sent.end(), c.trackOpcode), sent.end()) << c.className;
    }
}

TEST_F(VendorDefaults, ADriveThatNeverGetsReadyFailsTheFixationAtTheBound)
{
    struct Case {
        const char* set;
        std::function<ScsiDevice*(VendorDefaults&)> make;
        std::function<std::int32_t(ScsiDevice*)> close;
    };
    const Case cases[] = {
        {"philips", [](VendorDefaults& t) -> ScsiDevice* { return t.open<Dev_Philips3600>(vendorScenario("philips")); },
         [](ScsiDevice* d) { return d->fixation(0, 0, 0, 1); }},
        {"jvc",
         [](VendorDefaults& t) -> ScsiDevice* {
             Dev_JVC2010* d = t.open<Dev_JVC2010>(vendorScenario("jvc"));
             d->writeTrack(0, 1, 1, 0, 0, 100, 0, 0, 0);
             return d;
         },
         [](ScsiDevice* d) { return d->fixation(1, 0, 0, 1); }},
        {"ims", [](VendorDefaults& t) -> ScsiDevice* { return t.open<Dev_IMS521>(vendorScenario("ims")); },
         [](ScsiDevice* d) { return d->fixation(1, 0, 0, 1); }},
        {"sony", [](VendorDefaults& t) -> ScsiDevice* { return t.open<Dev_Sony924>(vendorScenario("sony")); },
         [](ScsiDevice* d) { return d->fixation(1, 0, 0, 1); }},
        {"mmc",
         [](VendorDefaults& t) -> ScsiDevice* {
             Dev_Generic_CRD_BP4* d = t.open<Dev_Generic_CRD_BP4>(vendorScenario("mmc", "ImmediatePolls=0\n"));
             d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0);
             d->writeBlocks(0, 16, 0, 2048);
             d->closeTrack(0, 0, 0, 0, 0, 0);
             return d;
         },
         [](ScsiDevice* d) { return d->fixation(0, 0, 0, 1); }},
        {"teac",
         [](VendorDefaults& t) -> ScsiDevice* {
             Dev_TEAC56S* d = t.open<Dev_TEAC56S>(vendorScenario("teac", "ImmediatePolls=0\n"));
             d->writeTrack(0, 1, 1, 0, 0, 0, 0, 0, 0);
             d->writeBlocks(0, 16, 0, 2048);
             d->closeTrack(0, 0, 0, 0, 0, 0);
             return d;
         },
         [](ScsiDevice* d) { return d->fixation(0, 0, 0, 1); }},
    };
    for (const Case& c : cases) {
        ScsiDevice* d = c.make(*this);
        FakeTime::sleeps().clear();
        failWith(0x00, 2, 0x04, 100000);
        EXPECT_NE(c.close(d), 0) << c.set;
        EXPECT_GE(FakeTime::slept(), 720000u) << c.set;
        EXPECT_LE(FakeTime::slept(), 720000u + 20000u) << c.set;
        bus.clearFaults();
    }
}

} // namespace

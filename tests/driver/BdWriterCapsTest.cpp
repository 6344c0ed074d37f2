// "GetWriterCaps" of the BD-R and BD-RE tables against the virtual drives: the defaults of a
// write-once and a rewritable disc, the profile behind `write`, and the "Caps_*" overrides in
// their order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "orbx/WriterCaps.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

std::vector<std::int32_t> stepsOf(const std::int32_t* steps)
{
    std::vector<std::int32_t> all;
    for (; steps && *steps; ++steps)
        all.push_back(*steps);
    return all;
}

// The flags of the record in one line, for a table of expectations.
struct Flags {
    int write, dao, sao, realSao, tao, taoMs, daoMs, burnProof, quickErase, randomWritable;
    bool operator==(const Flags&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "write " << f.write << " dao " << f.dao << " sao " << f.sao << " realSao " << f.realSao << " tao "
               << f.tao << " taoMs " << f.taoMs << " daoMs " << f.daoMs << " burnProof " << f.burnProof
               << " quickErase " << f.quickErase << " randomWritable " << f.randomWritable;
}
Flags flagsOf(const WriterCaps& c)
{
    return {c.write, c.dao, c.sao, c.realSao, c.tao, c.taoMs, c.daoMs, c.burnProof, c.quickErase, c.randomWritable};
}

class BdWriterCaps : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
        MmcDriveTest::TearDown();
    }
    ::testing::AssertionResult loadDrive(const std::string& section)
    {
        auto loaded = load({section});
        if (!loaded)
            return loaded;
        BindDriverContext(context(), &kMmcDvdDriver);
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        return ::testing::AssertionSuccess();
    }
    void setFloat(int discType, const char* name, float value)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        media(discType)->properties->SetFloat(name, bits);
    }
    WriterCaps writerCaps(int discType, std::uint32_t queryFlags = 0)
    {
        WriterCaps caps;
        std::memset(&caps, 0xCC, sizeof caps);
        caps.queryFlags = queryFlags;
        MediaObject* m = media(discType);
        EXPECT_TRUE(m->table->getWriterCaps(m, &caps));
        return caps;
    }
};

TEST_F(BdWriterCaps, DefaultsOfAWriteOnceAndARewritableDisc)
{
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    struct Case {
        int discType;
        Flags flags;
    };
    // BD-R is written in sessions and tracks, BD-RE as a whole; only BD-RE erases quickly.
    const Case cases[] = {
        {kBdR, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
        {kBdRe, {1, 1, 0, 0, 0, 0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discType);
        const WriterCaps caps = writerCaps(c.discType, 0x10);
        EXPECT_EQ(flagsOf(caps), c.flags);
        EXPECT_EQ(caps.daoSubChannel | caps.daoRaw | caps.daoRawMs | caps.simulate | caps.simulateRealSao |
                      caps.simulateDao | caps.readCompatibilityLayer0Size,
                  0);
        EXPECT_EQ(caps.maxSpeedSetting, 0);
        EXPECT_EQ(caps.maxSpeed, 0.0);
        ASSERT_NE(caps.speedSteps, nullptr);
        EXPECT_EQ(caps.speedSteps[0], 0);
        ASSERT_NE(caps.maxSpeedSteps, nullptr);
        EXPECT_EQ(caps.maxSpeedSteps[0], 0.0);
        EXPECT_EQ(caps.queryFlags, 0x10u);
        EXPECT_EQ(caps.maxTransferLength, 65536u);
    }

    // A drive that reads BD only: `write` from the profile list, "Caps_Write" over it.
    ASSERT_TRUE(loadDrive("Medium=BD-ROM\nProfiles=0040\n"));
    EXPECT_EQ(writerCaps(kBdR).write, 0);
    EXPECT_EQ(writerCaps(kBdRe).write, 0);
    setFloat(kBdRe, "Caps_Write", 1.0f);
    EXPECT_EQ(writerCaps(kBdRe).write, 1);
}

TEST_F(BdWriterCaps, PropertiesOverrideInTheirOrder)
{
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    setFloat(kBdR, "Caps_WriteMaxSpeed", 6.5f);
    setFloat(kBdR, "Caps_WriteTAO", 0.0f);    // track-at-once off, with a following session...
    setFloat(kBdR, "Caps_WriteTAOMS", 1.0f);  // ... which this puts back
    setFloat(kBdR, "Caps_WriteDAO", 0.0f);
    setFloat(kBdR, "Caps_WriteBurnProof", 0.0f);
    setFloat(kBdR, "Caps_SimulateDAO", 1.0f);
    setFloat(kBdR, "Caps_ReadCompatibilityLayer0Size", 1.0f);
    setFloat(kBdR, "Caps_WriteSAO", 0.0f);  // not a BD property: session-at-once stays
    setFloat(kBdR, "Caps_Simulate", 1.0f);
    WriterCaps caps = writerCaps(kBdR, 1);
    EXPECT_EQ(flagsOf(caps), (Flags{1, 0, 1, 1, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(caps.simulateDao, 1);
    EXPECT_EQ(caps.simulate, 0);
    EXPECT_EQ(caps.readCompatibilityLayer0Size, 1);
    EXPECT_EQ(caps.maxSpeedSetting, 6);
    EXPECT_DOUBLE_EQ(caps.maxSpeedSettingF, 6.5);
    EXPECT_DOUBLE_EQ(caps.maxSpeed, 6.0) << "the setting, not the drive's measured maximum";
    EXPECT_EQ(stepsOf(caps.speedSteps), (std::vector<std::int32_t>{1, 2, 4, 6}));
    EXPECT_TRUE(cdbsOf(0xAC).empty());

    // Without the property bit 0 of queryFlags measures the drive.
    ASSERT_TRUE(loadDrive("Medium=BD-R\n"));
    caps = writerCaps(kBdR, 1);
    EXPECT_FALSE(cdbsOf(0xAC).empty());
    EXPECT_GT(caps.maxSpeed, 0.0);
    EXPECT_EQ(caps.maxSpeedSetting, 0);
    ASSERT_NE(caps.maxSpeedSteps, nullptr);
}

} // namespace

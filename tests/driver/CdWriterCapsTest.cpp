// The CD writer capabilities: what the drive class, the capabilities page, the CD Mastering
// feature and the probed write modes give, and the "Caps_*" properties that have the last word.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "orbx/IProperties.h"
#include "orbx/OrbxExports.h"
#include "driver/CdWriterCaps.h"
#include "orbx/WriterCaps.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

// The recorder class of a drive that writes disc-at-once itself.
class DaoRecorder final : public Dev_ATAPIRecorder {
public:
    using Dev_ATAPIRecorder::Dev_ATAPIRecorder;
    bool supportsDao() override { return true; }
};

std::uint32_t floatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Page 0x2A with BUF and a highest write speed of 16x (2816 kB/s, bytes 18-19).
const char kPage2A[] =
    "Page2A=2A 1E 3F 37 F1 73 29 23 1B 90 01 00 08 00 1B 90 00 00 0B 00 00 00 00 00 00 00 00 00 00 00 00 00\n";

class CdWriterCaps : public devtest::MmcDriveTest {
protected:
    void TearDown() override
    {
        releaseProperties();
        MmcDriveTest::TearDown();
    }
    void releaseProperties()
    {
        for (auto& drive : drives)
            for (MediaObject* m : drive->context.mediaObjects)
                if (m->properties) {
                    m->properties->Release();
                    m->properties = nullptr;
                }
    }
    ::testing::AssertionResult loadCdR(const std::string& extra = "")
    {
        releaseProperties();
        auto loaded = load({std::string(kPage2A) + "Medium=CD-R\n" + extra});
        if (!loaded)
            return loaded;
        for (MediaObject* m : context()->mediaObjects)
            m->properties = ORBX_CreateProperties();
        return ::testing::AssertionSuccess();
    }
    // A recorder class of the test's own in place of the fixture's, on the same drive.
    void useRecorder(Dev_ATAPIRecorder& recorder)
    {
        ASSERT_TRUE(recorder.attach(0, 0, 0));
        context()->recorder = &recorder;
        context()->reader->setTransferBuffer(recorder.getTransferBuffer());
        context()->reader->setSenseBuffer(recorder.getSenseBuffer());
    }
    void set(const char* name, float value) { media(kCdR)->properties->SetFloat(name, floatBits(value)); }
    WriterCaps caps(bool quickErase = false, std::uint32_t queryFlags = 0)
    {
        WriterCaps c;
        std::memset(&c, 0xAB, sizeof c);
        c.queryFlags = queryFlags;
        const bool ok = quickErase ? GetWriterCapsCDQuickErase(media(kCdR), &c) : GetWriterCapsCD(media(kCdR), &c);
        EXPECT_TRUE(ok);
        return c;
    }
};

TEST_F(CdWriterCaps, TheCdWriteTablesAnswerThroughTheCdImplementation)
{
    ASSERT_TRUE(loadCdR());
    EXPECT_EQ(media_tables::CdWriteOps.getWriterCaps, &GetWriterCapsCD);
    EXPECT_EQ(media_tables::DvdDriveCdWriteOps.getWriterCaps, &GetWriterCapsCD);
    EXPECT_EQ(media_tables::LegacyCdWriteOps.getWriterCaps, &GetWriterCapsCD);
}

TEST_F(CdWriterCaps, DiscAtOnceIsTheDriveClassesUnlessTheDatabaseSays)
{
    // The virtual drive's CD Mastering feature lists SAO and raw, not raw multisession; it
    // takes raw writing with block type 3 unless refused.
    struct Case {
        const char* name;
        bool classWritesDao;
        float capsWriteDao;  // < 0: no property
        const char* scenario;
        std::uint8_t dao, sao, daoMs, daoRaw, realSao, simulateRealSao;
    };
    const Case cases[] = {
        {"class without disc-at-once", false, -1, "", 0, 0, 0, 1, 1, 1},
        {"database says disc-at-once", false, 1, "", 1, 1, 1, 1, 1, 1},
        {"class with disc-at-once", true, -1, "", 1, 1, 1, 1, 1, 1},
        {"database says none", true, 0, "", 0, 1, 1, 1, 1, 1},
        {"raw block type 3 refused", false, 1, "RefuseWriteModes=3/3\n", 1, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(loadCdR(c.scenario));
        DaoRecorder daoRecorder(&orbx::scsiManager());
        if (c.classWritesDao)
            useRecorder(daoRecorder);
        if (c.capsWriteDao >= 0)
            set("Caps_WriteDAO", c.capsWriteDao);
        const WriterCaps w = caps();
        EXPECT_EQ(w.dao, c.dao);
        EXPECT_EQ(w.sao, c.sao);
        EXPECT_EQ(w.daoMs, c.daoMs);
        EXPECT_EQ(w.daoRaw, c.daoRaw);
        EXPECT_EQ(w.daoRawMs, c.realSao);
        EXPECT_EQ(w.realSao, c.realSao);
        EXPECT_EQ(w.simulateRealSao, c.simulateRealSao);
        EXPECT_EQ(w.daoSubChannel, 0);
        context()->recorder = &drives[0]->drive.recorder;
    }
}

TEST_F(CdWriterCaps, PropertiesHaveTheLastWord)
{
    ASSERT_TRUE(loadCdR());
    set("Caps_WriteTAO", 0);
    WriterCaps w = caps();
    EXPECT_EQ(w.tao, 0);
    EXPECT_EQ(w.taoMs, 0);
    set("Caps_WriteTAOMS", 1);
    set("Caps_WriteSAO", 0);
    set("Caps_WriteDAO", 1);
    set("Caps_WriteREALSAO", 0);
    set("Caps_SimulateDAO", 0);
    set("Caps_Simulate", 0);
    set("Caps_Write", 0);
    w = caps();
    EXPECT_EQ(w.tao, 0);
    EXPECT_EQ(w.taoMs, 1);
    EXPECT_EQ(w.dao, 1);
    EXPECT_EQ(w.sao, 0);
    EXPECT_EQ(w.daoMs, 0) << "follows sao";
    EXPECT_EQ(w.realSao, 0);
    EXPECT_EQ(w.simulateRealSao, 0) << "follows realSao";
    EXPECT_EQ(w.simulateDao, 0);
    EXPECT_EQ(w.simulate, 0);
    EXPECT_EQ(w.write, 0);
    set("Caps_WriteDAOMS", 1);
    set("Caps_SimulateREALSAO", 1);
    w = caps();
    EXPECT_EQ(w.daoMs, 1);
    EXPECT_EQ(w.simulateRealSao, 1);
}

TEST_F(CdWriterCaps, QuickEraseFormHasNoTrackAtOnce)
{
    ASSERT_TRUE(loadCdR());
    WriterCaps w = caps(true);
    EXPECT_EQ(w.tao, 0);
    EXPECT_EQ(w.taoMs, 0);
    EXPECT_EQ(w.quickErase, 1);
    EXPECT_EQ(w.write, 1);
    set("Caps_QuickErase", 0);
    set("Caps_WriteTAO", 1);
    w = caps(true);
    EXPECT_EQ(w.quickErase, 0);
    EXPECT_EQ(w.tao, 0);
    EXPECT_EQ(caps().quickErase, 1) << "the first form always offers it";
}

TEST_F(CdWriterCaps, SpeedsUnderrunProtectionAndTheRestOfTheRecord)
{
    ASSERT_TRUE(loadCdR());
    WriterCaps w = caps();
    EXPECT_EQ(w.maxSpeedSetting, 16) << "the drive class's default factor";
    EXPECT_DOUBLE_EQ(w.maxSpeedSettingF, 16.0);
    EXPECT_DOUBLE_EQ(w.maxSpeed, 0.0) << "measured only when asked";
    ASSERT_NE(w.speedSteps, nullptr);
    std::int32_t last = 0;
    for (const std::int32_t* s = w.speedSteps; *s; ++s)
        last = *s;
    EXPECT_EQ(last, 16);
    EXPECT_EQ(w.burnProof, 1) << "BUF of the capabilities page";
    EXPECT_EQ(w.randomWritable, 0);
    EXPECT_EQ(w.readCompatibilityLayer0Size, 0);
    EXPECT_EQ(w.maxTransferLength, 65536u);
    EXPECT_EQ(w.queryFlags, 0u);

    w = caps(false, 1);
    EXPECT_EQ(w.queryFlags, 1u);
    EXPECT_GT(w.maxSpeed, 0.0);

    set("Caps_WriteMaxSpeed", 12.5f);
    set("Caps_WriteBurnProof", 0);
    w = caps(false, 1);
    EXPECT_EQ(w.maxSpeedSetting, 12);
    EXPECT_DOUBLE_EQ(w.maxSpeed, 12.5);
    EXPECT_DOUBLE_EQ(w.maxSpeedSettingF, 12.5);
    ASSERT_NE(w.maxSpeedSteps, nullptr);
    double lastF = 0;
    for (const double* s = w.maxSpeedSteps; *s != 0; ++s)
        lastF = *s;
    EXPECT_LE(lastF, 12.5);
    EXPECT_GT(lastF, 0.0);
    EXPECT_EQ(w.burnProof, 0);
}

} // namespace

// The session-at-once cue sheet: entries, data forms, index-0 rules and the posted dump.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/CueSheet.h"
#include "tests/device/MmcDriveFixture.h"

namespace {

using devtest::Bytes;

// A session held by the test: its layout record and its number.
class TestSession final : public ICueLayoutSource {
public:
    explicit TestSession(std::uint32_t tracks, std::int32_t session = 1) : layout(orbx::MakeDefaultLayout(tracks)),
                                                                         number(session) {}
    const orbx::SessionLayout* GetCueLayout() override { return layout.get(); }
    std::int32_t GetCueSessionNumber() override { return number; }

    orbx::SessionTrackEntry& track(std::uint32_t i) { return layout->track(i); }
    void set(std::uint32_t i, std::int32_t mode, std::int32_t pregap, std::int32_t start, std::int32_t length,
             std::int32_t subForm, std::int32_t control)
    {
        track(i) = {mode, pregap, start, length, subForm, control, static_cast<std::int32_t>(i + 1)};
    }

    orbx::SessionLayoutPtr layout;
    std::int32_t number;
};

class CueSheet : public devtest::MmcDriveTest {
protected:
    void SetUp() override
    {
        MmcDriveTest::SetUp();
        ASSERT_TRUE(load({"Medium=CD-R\n"}));
        sheet.assign(1024, 0xEE);
    }
    std::uint32_t build(TestSession& session, std::int32_t subChannelMode = 0, bool noControl = false,
                        std::int32_t leadIn = 0xFF, std::int32_t leadOut = 0xFF)
    {
        return BuildCueSheet(media(kCdR), subChannelMode, session, sheet.data(), noControl, leadIn, leadOut);
    }
    Bytes entry(int i) const { return Bytes(sheet.begin() + 8 * i, sheet.begin() + 8 * i + 8); }

    Bytes sheet;
};

TEST_F(CueSheet, OneAudioTrackOfTheFirstSession)
{
    TestSession session(1);
    session.set(0, 3, 150, 0, 1000, 0, 0);
    ASSERT_EQ(build(session), 32u);
    EXPECT_EQ(entry(0), (Bytes{0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(entry(1), (Bytes{0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(entry(2), (Bytes{0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00}));
    EXPECT_EQ(entry(3), (Bytes{0x01, 0xAA, 0x01, 0x01, 0x00, 0x00, 0x0F, 0x19}));
    // Zero-filled up to the most a sheet takes, nothing written beyond it.
    for (std::uint32_t i = 32; i < kMaxCueSheetBytes; ++i)
        ASSERT_EQ(sheet[i], 0) << i;
    EXPECT_EQ(sheet[kMaxCueSheetBytes], 0xEE);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("01 AA 01 01"), std::string::npos) << messages.texts[0];
}

TEST_F(CueSheet, DataFormsByTrackTypeAndSubChannelMode)
{
    struct Case {
        std::int32_t mode, subForm, subChannelMode;
        int form;  // -1: the sheet cannot be built
    };
    const Case cases[] = {
        {1, 8, 0, 0x11},  {1, 8, 1, 0x1D},   {1, 8, 3, 0x1D},   {1, 8, 4, 0x10},  {1, 8, 5, 0x10},
        {2, 9, 2, 0x31},  {2, 9, 1, 0x3D},   {2, 9, 4, 0x30},   {2, 9, 5, -1},    {2, 11, 0, 0x21},
        {2, 13, 3, 0x2D}, {2, 14, 4, 0x20},  {2, 13, 5, -1},    {2, 12, 0, -1},   {2, 12, 4, -1},
        {3, 0, 0, 0x00},  {3, 0, 1, 0x0C},   {3, 0, 4, 0x00},   {3, 0, 5, -1},    {1, 8, 6, -1},
        {1, 8, -1, -1},   {4, 0, 0, -1},     {0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        TestSession session(1);
        session.set(0, c.mode, 150, 0, 1000, c.subForm, 4);
        const std::uint32_t size = build(session, c.subChannelMode);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " sub-form " << c.subForm << " sub-channel "
                                        << c.subChannelMode);
        if (c.form < 0) {
            EXPECT_EQ(size, 0u);
            continue;
        }
        ASSERT_EQ(size, 32u);
        EXPECT_EQ(sheet[8 + 3], c.form);
        EXPECT_EQ(sheet[16 + 3], c.form);
        EXPECT_EQ(sheet[8], 0x41);
    }
}

TEST_F(CueSheet, LeadInAndLeadOutFormsAndControl)
{
    struct Case {
        std::int32_t firstMode, lastMode, leadIn, leadOut;
        bool noControl;
        std::uint8_t inForm, outForm, ctlAdr;
    };
    const Case cases[] = {
        {1, 3, 0xFF, 0xFF, false, 0x14, 0x01, 0x41}, {2, 1, 0xFF, 0xFF, false, 0x24, 0x14, 0x41},
        {3, 2, 0xFF, 0xFF, true, 0x01, 0x24, 0x01},  {1, 1, 0x00, 0x41, false, 0x00, 0x41, 0x41},
    };
    for (const Case& c : cases) {
        TestSession session(2);
        session.set(0, c.firstMode, 150, 0, 1000, 13, 4);
        session.set(1, c.lastMode, 150, 1150, 500, 13, 4);
        ASSERT_EQ(build(session, 0, c.noControl, c.leadIn, c.leadOut), 48u);
        EXPECT_EQ(entry(0), (Bytes{c.ctlAdr, 0, 0, c.inForm, 0, 0, 0, 0}));
        // 1650 + 150 blocks: 00:24:00.
        EXPECT_EQ(entry(5), (Bytes{c.ctlAdr, 0xAA, 1, c.outForm, 0, 0, 24, 0}));
    }
}

TEST_F(CueSheet, IndexZeroOnlyForPregapsAndTheFirstTrackOfTheFirstSession)
{
    // Session 1, track 1 without a pregap still starts at -150; track 2 has none.
    TestSession first(2, 1);
    first.set(0, 1, 0, 0, 1000, 8, 4);
    first.set(1, 1, 0, 1000, 500, 8, 4);
    ASSERT_EQ(build(first), 40u);
    EXPECT_EQ(entry(1), (Bytes{0x41, 1, 0, 0x11, 0, 0, 0, 0}));
    EXPECT_EQ(entry(2), (Bytes{0x41, 1, 1, 0x11, 0, 0, 2, 0}));
    EXPECT_EQ(entry(3), (Bytes{0x41, 2, 1, 0x11, 0, 0, 15, 25}));

    // Session 2: no index 0 for a track without pregap; a pregap gives one at start - pregap.
    TestSession second(2, 2);
    second.set(0, 1, 0, 20000, 1000, 8, 4);
    second.set(1, 3, 75, 21075, 300, 0, 0);
    ASSERT_EQ(build(second), 40u);
    EXPECT_EQ(entry(1), (Bytes{0x41, 1, 1, 0x11, 0, 4, 28, 50}));  // 20150 frames
    EXPECT_EQ(entry(2), (Bytes{0x01, 2, 0, 0x00, 0, 4, 42, 0}));    // 21000 + 150 frames
    EXPECT_EQ(entry(3), (Bytes{0x01, 2, 1, 0x00, 0, 4, 43, 0}));
    EXPECT_EQ(entry(4), (Bytes{0x41, 0xAA, 1, 0x01, 0, 4, 47, 0}));  // by the audio track
}

TEST_F(CueSheet, SessionsTheSheetCannotHoldGiveZero)
{
    // 99 tracks with pregaps take 200 entries, far beyond the 800 bytes a sheet may have.
    TestSession many(99, 2);
    for (std::uint32_t i = 0; i < 99; ++i)
        many.set(i, 3, 150, 150 + 450 * static_cast<std::int32_t>(i), 300, 0, 0);
    EXPECT_EQ(build(many), 0u);
    EXPECT_EQ(sheet[kMaxCueSheetBytes], 0xEE);

    TestSession none(1);
    none.layout->trackCount = 0;
    EXPECT_EQ(build(none), 0u);

    // A pregap reaching before -150 has no time to give.
    TestSession early(1, 2);
    early.set(0, 1, 300, 0, 1000, 8, 4);
    EXPECT_EQ(build(early), 0u);
}

} // namespace

// Pass progress turned into percentages on a status device, and the abort that it polls.
#include "AudioTestSupport.h"

#include "audio/AudioManager.h"
#include "audio/CPluginCallback2Feedback.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orbx;
using audiotest::callThis;
using audiotest::RecordingStatusDevice;
using Report = RecordingStatusDevice::Report;

namespace {

bool report(CPluginCallback2Feedback* feedback, float fraction)
{
    const SoundProgress* p = feedback->GetCallback();
    return p->callback(p->context, fraction);
}

TEST(PluginCallback2Feedback, ReportsTheShareOfAllPasses)
{
    struct Case {
        std::int32_t total, steps;
        std::uint32_t passesBegun;  // BeginPass(1) calls before the report
        std::int32_t step;          // Step calls before the report
        float fraction;
        std::int32_t percent;
    } cases[] = {
        {2, 1, 2, 0, 0.5f, 75},   // pass index 1 of 2, half through
        {1, 1, 0, 0, 0.25f, 25},  // the first report, pass index still -1
        {1, 4, 0, 1, 0.5f, 38},   // (1 + 0.5) / 4 = 0.375 rounds up
        {0, 2, 0, 0, 0.5f, 25},   // no total: the pass share alone
        {3, 1, 1, 0, 0.0f, 0},
        {3, 1, 3, 0, 1.0f, 100},
        // Fractions outside 0 to 1, as a plug-in may report them, and a report after the
        // last step of a pass: a status device gets no more than all and no less than none.
        {1, 1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 0},
        {1, 1, 0, 0, std::numeric_limits<float>::infinity(), 100},
        {1, 1, 0, 0, -0.5f, 0},
        {1, 1, 0, 0, 3.0f, 100},
        {1, 1, 0, 1, 0.5f, 100},
    };
    for (const Case& c : cases) {
        RecordingStatusDevice device;
        auto* feedback = new CPluginCallback2Feedback(6, c.total, &device, c.steps);
        for (std::uint32_t i = 0; i < c.passesBegun; ++i)
            feedback->BeginPass(1);
        for (std::int32_t i = 0; i < c.step; ++i)
            EXPECT_TRUE(feedback->Step());
        EXPECT_TRUE(report(feedback, c.fraction));
        EXPECT_EQ(device.progress, (std::vector<Report>{{6, c.percent}}))
            << c.total << " passes, " << c.passesBegun << " begun, fraction " << c.fraction;
        EXPECT_EQ(device.polls, (std::vector<std::int32_t>{6}));
        feedback->Release();
        EXPECT_EQ(device.count, 1) << "the destructor releases the device";
    }
}

// Two passes of two steps, each step reported half done and then taken.
TEST(PluginCallback2Feedback, EachPassCountsItsStepsFromZero)
{
    RecordingStatusDevice device;
    auto* feedback = new CPluginCallback2Feedback(6, 2, &device, 2);
    for (int pass = 0; pass < 2; ++pass) {
        feedback->BeginPass(2);
        for (int step = 0; step < 2; ++step) {
            EXPECT_TRUE(report(feedback, 0.5f));
            EXPECT_TRUE(feedback->Step()) << "pass " << pass << " step " << step;
        }
    }
    EXPECT_EQ(device.progress, (std::vector<Report>{{6, 13}, {6, 38}, {6, 63}, {6, 88}}));
    feedback->Release();
}

TEST(PluginCallback2Feedback, FirstReportSetsThePassIndexToZero)
{
    RecordingStatusDevice device;
    auto* feedback = new CPluginCallback2Feedback(6, 1, &device, 1);
    EXPECT_EQ(feedback->passIndex(), -1);
    report(feedback, 0.25f);
    EXPECT_EQ(feedback->passIndex(), 0);
    feedback->Release();
}

TEST(PluginCallback2Feedback, AbortIsPolledUntilItOnceAnswersTrue)
{
    RecordingStatusDevice device;
    auto* feedback = new CPluginCallback2Feedback(6, 1, &device, 3);
    EXPECT_TRUE(report(feedback, 0.1f));
    device.abortAnswer = true;
    EXPECT_FALSE(report(feedback, 0.2f));
    device.abortAnswer = false;
    EXPECT_FALSE(report(feedback, 0.3f));
    EXPECT_FALSE(report(feedback, 0.4f));
    EXPECT_EQ(device.polls.size(), 2u) << "no poll after the first true";
    EXPECT_EQ(device.progress.size(), 4u) << "progress is still reported";
    EXPECT_TRUE(feedback->IsAborted());
    EXPECT_FALSE(feedback->Step());
    feedback->Reset();
    EXPECT_FALSE(feedback->IsAborted());
    EXPECT_TRUE(report(feedback, 0.5f));
    EXPECT_EQ(device.polls.size(), 3u);
    feedback->Release();
}

TEST(PluginCallback2Feedback, PassesAndSteps)
{
    RecordingStatusDevice device;
    auto* feedback = new CPluginCallback2Feedback(6, 1, &device, 2);
    EXPECT_TRUE(feedback->Step());
    EXPECT_TRUE(feedback->Step());
    EXPECT_FALSE(feedback->Step()) << "the pass has all its steps";
    feedback->BeginPass(0);
    EXPECT_EQ(feedback->passIndex(), -1) << "BeginPass(0) changes nothing";
    EXPECT_EQ(feedback->totalPasses(), 1);
    feedback->BeginPass(5);
    EXPECT_EQ(feedback->passIndex(), 0);
    EXPECT_EQ(feedback->totalPasses(), 1);
    EXPECT_TRUE(feedback->Step()) << "the new pass has 5 steps";
    feedback->BeginPass(1);
    EXPECT_EQ(feedback->passIndex(), 1);
    EXPECT_EQ(feedback->totalPasses(), 2) << "the total grows when the index reaches it";
    feedback->Reset();
    EXPECT_EQ(feedback->passIndex(), -1);
    EXPECT_EQ(feedback->totalPasses(), 0);
    feedback->Release();
}

TEST(PluginCallback2Feedback, WithoutADeviceReportsGoOn)
{
    IManager* kept = AudioManager();
    if (kept)
        kept->AddRef();
    SetAudioManager(nullptr);
    auto* feedback = new CPluginCallback2Feedback(6, 1, nullptr, 1);
    EXPECT_TRUE(report(feedback, 0.5f));
    EXPECT_EQ(feedback->passIndex(), -1) << "nothing is reported without a device";
    feedback->Release();
    SetAudioManager(kept);
    if (kept)
        kept->Release();
}

TEST(PluginCallback2Feedback, WithoutADeviceUsesTheManagersOwn)
{
    void* made = nullptr;
    ASSERT_TRUE(ORBX_CreateManager(1, &made));
    auto* manager = static_cast<IManager*>(made);
    SetAudioManager(manager);
    auto* feedback = new CPluginCallback2Feedback(6, 1, nullptr, 1);
    EXPECT_TRUE(report(feedback, 0.5f));
    EXPECT_EQ(feedback->passIndex(), 0) << "the report reached a device";
    feedback->Release();
    SetAudioManager(nullptr);
    manager->Release();
    ORBX_Cleanup();
}

TEST(PluginCallback2Feedback, SlotsByIndex)
{
    RecordingStatusDevice device;
    auto* feedback = new CPluginCallback2Feedback(6, 1, &device, 1);
    void* out = nullptr;
    EXPECT_TRUE(callThis<bool>(feedback, 2, std::int32_t(149), &out));
    EXPECT_EQ(out, static_cast<IPassProgressCallback*>(feedback));
    EXPECT_FALSE(callThis<bool>(feedback, 2, std::int32_t(10000), &out));
    EXPECT_EQ(callThis<std::int32_t>(feedback, 1), 1);
    callThis<void>(feedback, 4, std::uint32_t(2));                  // BeginPass
    EXPECT_EQ(feedback->passIndex(), 0);
    EXPECT_TRUE(callThis<bool>(feedback, 5));                      // Step
    EXPECT_FALSE(callThis<bool>(feedback, 6));                     // IsAborted
    const auto* p = callThis<const SoundProgress*>(feedback, 7);   // GetCallback
    EXPECT_EQ(p->context, static_cast<void*>(feedback));
    EXPECT_TRUE(p->callback(p->context, 0.0f));
    EXPECT_EQ(device.progress, (std::vector<Report>{{6, 50}}));
    callThis<void>(feedback, 3);                                   // Reset
    EXPECT_EQ(feedback->passIndex(), -1);
    EXPECT_EQ(callThis<std::int32_t>(feedback, 1), 0);
}

} // namespace

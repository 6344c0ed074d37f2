// The status-device filter: progress of one phase spread over the steps of a job (and
// mirrored under a second phase), everything else passed on unchanged.
#include "FormatTestSupport.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/CStatusDeviceFilter.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orbx;

namespace {

// One call as the inner device received it. What a and b hold depends on the call: phase and
// percent for Progress, id and a pointer match for Message, and 0 where there is nothing to
// record.
struct Report {
    std::string what;
    std::int32_t a;
    std::int32_t b;
    // Lets whole logs be compared as vectors, so the order of the calls is checked along with
    // their values.
    bool operator==(const Report&) const = default;
};

// GoogleTest picks this up when it prints a failed comparison, which then reads as Progress(8, 16)
// and not as raw bytes.
std::ostream& operator<<(std::ostream& os, const Report& r)
{
    return os << r.what << "(" << r.a << ", " << r.b << ")";
}

// Release only counts down and never deletes, because the tests hold the device as a fixture
// member or a local. refs starts at 1 for that holder, so 2 means that the filter has taken a
// reference of its own.
class RecordingStatusDevice final : public IStatusDevice {
public:
    std::int32_t AddRef() override { return ++refs; }
    std::int32_t Release() override { return --refs; }
    bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
    void SetClassFilter(std::int32_t c, std::uint8_t f) override { log.push_back({"SetClassFilter", c, f}); }
    std::uint8_t GetClassFilter(std::int32_t c) override { log.push_back({"GetClassFilter", c, 0}); return 1; }
    bool IsFiltered(std::int32_t id) override { log.push_back({"IsFiltered", id, 0}); return id == -19; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, IProperties* p) override
    {
        // The last value is 1 only if the pointer arrives unchanged. The first two arguments are
        // not recorded.
        log.push_back({"Message", id, p == properties});
    }
    void SetProgress(std::int32_t phase, std::int32_t percent) override { log.push_back({"Progress", phase, percent}); }
    void SetProgress2(std::int32_t k, std::int32_t p) override { log.push_back({"Progress2", k, p}); }
    bool IsAborted(std::int32_t k) override { log.push_back({"PollAbort", k, 0}); return true; }
    IProperties* CreateProperties() override { log.push_back({"CreateProperties", 0, 0}); return properties; }
    void SetSpeed(std::int32_t k, std::uint64_t v) override { log.push_back({"Speed", k, static_cast<std::int32_t>(v)}); }

    std::int32_t refs = 1;
    std::vector<Report> log;
    // A made-up address that is compared but never dereferenced. Being non-null, it differs from
    // what a filter without a device returns.
    IProperties* properties = reinterpret_cast<IProperties*>(0x1234);
};

// The filter over a recording device with progress phase 7, three steps and mirror phase 8.
class Filter : public ::testing::Test {
protected:
    // Release gives up the reference that came with new. The members are destroyed after this
    // body, so inner can still be asked whether the filter gave its reference back.
    ~Filter() override
    {
        filter->Release();
        EXPECT_EQ(inner.refs, 1);
    }
    // Clearing the log first leaves just the reports caused by this one call.
    std::vector<Report> progress(std::int32_t phase, std::int32_t percent)
    {
        inner.log.clear();
        filter->SetProgress(phase, percent);
        return inner.log;
    }

    RecordingStatusDevice inner;
    // Stays below inner, because the constructor takes a reference on the device and so needs it
    // to be constructed already.
    CStatusDeviceFilter* filter = new CStatusDeviceFilter(&inner, 7, 3, 8);
};

TEST_F(Filter, StepProgressIsSpreadOverTheJobAndReportedUnderTheMirrorPhaseFirst)
{
    EXPECT_EQ(inner.refs, 2);
    // Step 0 of 3 at 50 percent: (0 * 100 + 50) / 3 = 16, rounded down.
    EXPECT_EQ(progress(7, 50), (std::vector<Report>{{"Progress", 8, 16}, {"Progress", 7, 16}}));
    filter->NextStep();
    // Step 1: (100 + 50) / 3 = 50.
    EXPECT_EQ(progress(7, 50), (std::vector<Report>{{"Progress", 8, 50}, {"Progress", 7, 50}}));
    filter->NextStep();
    // Step 2: (200 + 99) / 3 = 99, with the fraction dropped.
    EXPECT_EQ(progress(7, 99), (std::vector<Report>{{"Progress", 8, 99}, {"Progress", 7, 99}}));
    filter->NextStep();
    // With all three steps done, the percentage passed in no longer matters.
    for (std::int32_t percent : {0, 50, 100}) {
        EXPECT_EQ(progress(7, percent), (std::vector<Report>{{"Progress", 8, 100}, {"Progress", 7, 100}}));
    }
    filter->NextStep();  // stops at the count
    EXPECT_EQ(progress(7, 0), (std::vector<Report>{{"Progress", 8, 100}, {"Progress", 7, 100}}));
}

TEST_F(Filter, AStepCountAtOrBelowTheCurrentStepReports100)
{
    filter->NextStep();
    filter->NextStep();
    // Below the current step: the plain formula would divide by zero.
    filter->SetStepCount(0);
    EXPECT_EQ(progress(7, 30), (std::vector<Report>{{"Progress", 8, 100}, {"Progress", 7, 100}}));
    filter->SetStepCount(1);
    EXPECT_EQ(progress(7, 30), (std::vector<Report>{{"Progress", 8, 100}, {"Progress", 7, 100}}));
    filter->SetStepCount(4);
    // The current step is still 2 after the changes of the count: (2 * 100 + 30) / 4 = 57.
    EXPECT_EQ(progress(7, 30), (std::vector<Report>{{"Progress", 8, 57}, {"Progress", 7, 57}}));
}

TEST_F(Filter, EverythingElsePassesOnUnchanged)
{
    EXPECT_EQ(progress(5, 42), (std::vector<Report>{{"Progress", 5, 42}}));
    // The mirror phase is not spread itself: a direct report under 8 arrives once and unscaled.
    EXPECT_EQ(progress(8, 42), (std::vector<Report>{{"Progress", 8, 42}}));
    inner.log.clear();
    filter->Message(1, 2, -19, inner.properties);
    EXPECT_TRUE(filter->IsFiltered(-19));
    EXPECT_FALSE(filter->IsFiltered(3));
    EXPECT_TRUE(filter->IsAborted(6));
    EXPECT_EQ(filter->CreateProperties(), inner.properties);
    filter->SetClassFilter(2, 1);
    EXPECT_EQ(filter->GetClassFilter(2), 1);
    filter->SetProgress2(7, 10);
    filter->SetSpeed(3, 1385);
    EXPECT_EQ(inner.log, (std::vector<Report>{{"Message", -19, 1},
                                              {"IsFiltered", -19, 0},
                                              {"IsFiltered", 3, 0},
                                              {"PollAbort", 6, 0},
                                              {"CreateProperties", 0, 0},
                                              {"SetClassFilter", 2, 1},
                                              {"GetClassFilter", 2, 0},
                                              {"Progress2", 7, 10},
                                              {"Speed", 3, 1385}}));
}

TEST(StatusDeviceFilter, ZeroStepsReport100AndNoMirrorPhaseReportsOnce)
{
    RecordingStatusDevice inner;
    auto* filter = new CStatusDeviceFilter(&inner, 4, 0, -1);
    filter->SetProgress(4, 10);
    // With no steps the job counts as finished, and mirror phase -1 leaves out the second report.
    EXPECT_EQ(inner.log, (std::vector<Report>{{"Progress", 4, 100}}));
    filter->SetStepCount(1);
    filter->SetProgress(4, 10);
    EXPECT_EQ(inner.log.back(), (Report{"Progress", 4, 10}));
    EXPECT_EQ(inner.log.size(), 2u);
    filter->Release();
    EXPECT_EQ(inner.refs, 1);
}

TEST(StatusDeviceFilter, WithoutAnInnerDeviceTheFamilysManagerIsAsked)
{
    Ref<IStatusDevice> managers;
    ASSERT_TRUE(ProjectManager()->QueryInterface(iid::StatusDevice, managers.out()));
    // Reads the reference count from what AddRef returns, then undoes the AddRef so that the count
    // is left as it was.
    auto count = [&] {
        std::int32_t n = managers->AddRef();
        managers->Release();
        return n;
    };
    const std::int32_t before = count();
    auto* filter = new CStatusDeviceFilter(nullptr, 4, 1, 8);
    EXPECT_EQ(count(), before + 1);  // the filter holds the manager's device
    EXPECT_EQ(filter->IsFiltered(59), managers->IsFiltered(59));
    filter->SetProgress(4, 50);
    filter->Release();
    EXPECT_EQ(count(), before);

    // ProjectManager() yields the pointer itself by reference, so the swap holds for the whole
    // process until it is undone below. The checks in between are EXPECT, since a failing ASSERT
    // would return early and leave the manager null for later tests.
    IManager* kept = std::exchange(ProjectManager(), nullptr);
    auto* alone = new CStatusDeviceFilter(nullptr, 4, 1, 8);
    alone->SetProgress(4, 50);
    EXPECT_FALSE(alone->IsFiltered(59));
    EXPECT_EQ(alone->CreateProperties(), nullptr);
    alone->Release();
    ProjectManager() = kept;
}

} // namespace

// The option filter that a creator's build parameters and a drive's write capabilities
// give, and the cache of those providers per drive and disc type.
#include "tests/support/CDWriterStub.h"
#include "tests/support/FilterInspection.h"

#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "orbx/IOptionsFilter.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "orbx/OptionKey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace orbx;
using orbxtest::allowedOf;
using orbxtest::CapsFlags;
using orbxtest::CDWriterStub;
using orbxtest::defaultOf;
using orbxtest::heldAt;
using orbxtest::listsKey;

namespace {

// Feeds hand-built BuildParameters and a stub writer's capability flags into
// CCreatorFilterProviderCache and reads back the option filter that its providers give. The
// parameterised tests take the one-shot path of filterFor: parameters first, then the provider,
// then its filter. The cache tests keep the cache alive instead, to compare provider pointers,
// count listener calls and see how often the drive was asked. Option values and disc types are
// compared as bare numbers, so renumbering an option breaks the rows.
constexpr std::int32_t kCdR = 1;
constexpr std::int32_t kDvdMinusR = 5;
constexpr std::int32_t kWriteMode = keyNumber(OptionKey::WriteMode);
constexpr std::int32_t kSimulate = keyNumber(OptionKey::Simulate);
constexpr std::int32_t kVerify = keyNumber(OptionKey::Verify);
constexpr std::int32_t kZeroFill = keyNumber(OptionKey::ZeroFillOnReadError);
constexpr std::int32_t kFormatMode = keyNumber(OptionKey::FormatMode);
constexpr std::int32_t kEraseMode = keyNumber(OptionKey::EraseMode);

// With answers false the stub stands for a drive that gives no capabilities, whatever the flags
// say.
Ref<CDWriterStub> drive(const CapsFlags& flags, bool answers = true)
{
    return Ref<CDWriterStub>::adopt(new CDWriterStub(orbxtest::writerCaps(flags), answers));
}

// Session and track counts keep their defaults here; the erase flag alone makes the filter hold
// options that a write job would leave open.
BuildParameters eraseJob()
{
    BuildParameters p;
    p.trackKind = TrackKind::Mixed;
    p.eraseJob = true;
    p.formattingAllowed = true;
    return p;
}

// A copy of a single-session disc, as the copy creator describes it.
BuildParameters copyOf(TrackKind kind, std::int32_t tracks)
{
    BuildParameters p;
    p.newSessions = 1;
    p.newTracks = tracks;
    // This preference moves only the default: the twelve-track audio row allows 0, 2 and 3 and
    // gets 2.
    p.preferSessionAtOnce = true;
    p.trackKind = kind;
    p.formattingAllowed = true;
    return p;
}

// A new data disc left open, as the data-disc creator describes it.
BuildParameters dataDisc(std::int32_t tracks)
{
    BuildParameters p;
    p.newSessions = 1;
    p.newTracks = tracks;
    // Makes the default a mode that leaves the disc open where one is allowed: a single track on
    // DVD-R with modes 1 and 3 gets 1.
    p.preferOpen = true;
    p.trackKind = TrackKind::Mode1;
    p.formattingAllowed = true;
    return p;
}

// The filter of one provider made for the pair and given the parameters.
Ref<IOptionsFilter> filterFor(CDWriterStub* writer, std::int32_t discType, const BuildParameters& p)
{
    // The cache and the provider end with this call, so the filter that is returned has to stand
    // on its own reference.
    CCreatorFilterProviderCache cache;
    cache.SetParameters(p);
    Ref<IOptionsFilterProviderAndListener> provider = Ref<IOptionsFilterProviderAndListener>::adopt(
        cache.GetProvider(writer, discType));
    // No provider and a provider without a filter both come back as null, so a caller cannot tell
    // the two apart.
    return provider ? Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter()) : nullptr;
}

// One expectation: the job, the disc type and the drive on one side, the write modes left over and
// the preselected one on the other.
struct ModeRow {
    std::string name;
    BuildParameters parameters;
    std::int32_t discType;
    CapsFlags caps;
    std::vector<std::int32_t> modes;  // empty: no filter at all
    // Not compared when modes is empty; such rows just put 0 here.
    std::int32_t defaultMode;
};

// Works on its own copy, so a row can alter a base description without touching the others.
BuildParameters withSessions(BuildParameters p, std::int32_t existing, bool mustFinalise)
{
    p.existingSessions = existing;
    p.mustFinalise = mustFinalise;
    return p;
}

// preferOpen has to go as well, because dataDisc sets it and the row would otherwise carry both
// preferences.
BuildParameters preferringSessionAtOnce(BuildParameters p)
{
    p.preferSessionAtOnce = true;
    p.preferOpen = false;
    return p;
}

std::vector<ModeRow> modeRows()
{
    // The rows work in pairs that differ in one respect. Two Mode 1 tracks with tao and taoMs keep
    // mode 3 on DVD-R but have no mode left on CD-R. A second session with dao, sao and tao gets
    // nothing, while dao with realSao gets 0 and 2. Finalising with all four flags set leaves 2
    // and 3.
    return {
        {"EraseOnDaoAndTaoWithoutSao", eraseJob(), kCdR, {.dao = true, .tao = true}, {2, 3}, 3},
        {"TwelveTrackAudioCopyWithoutTaoMs", copyOf(TrackKind::Audio, 12), kCdR,
         {.dao = true, .sao = true, .tao = true}, {0, 2, 3}, 2},
        {"OneModeOneTrackOnDvdMinusR", dataDisc(1), kDvdMinusR, {.tao = true, .taoMs = true}, {1, 3}, 1},
        {"TwoModeOneTracksOnDvdMinusRStayTrackAtOnce", dataDisc(2), kDvdMinusR, {.tao = true, .taoMs = true}, {3}, 3},
        {"TwoModeOneTracksOnCdRRuleOutTrackAtOnce", dataDisc(2), kCdR, {.tao = true, .taoMs = true}, {}, 0},
        {"DvdMinusMultiTrackIgnoresTheSessionAtOncePreference", preferringSessionAtOnce(dataDisc(2)), kDvdMinusR,
         {.dao = true, .sao = true, .tao = true}, {0, 2, 3}, 3},
        {"SessionAtOncePreferenceOnCd", preferringSessionAtOnce(dataDisc(2)), kCdR,
         {.dao = true, .sao = true, .tao = true}, {0, 2}, 2},
        {"NeitherDaoNorTao", copyOf(TrackKind::Audio, 3), kCdR, {.sao = true, .taoMs = true}, {}, 0},
        {"SecondSessionWithoutRawOrMultisessionModes", withSessions(dataDisc(1), 1, false), kCdR,
         {.dao = true, .sao = true, .tao = true}, {}, 0},
        {"SecondSessionWithRawSessionAtOnce", withSessions(dataDisc(1), 1, false), kCdR,
         {.dao = true, .realSao = true}, {0, 2}, 0},
        {"FinalisingDropsTheOpenModes", withSessions(copyOf(TrackKind::Audio, 2), 0, true), kCdR,
         {.dao = true, .sao = true, .tao = true, .taoMs = true}, {2, 3}, 2},
    };
}

class CreatorWriteModes : public ::testing::TestWithParam<ModeRow> {};

TEST_P(CreatorWriteModes, FollowTheParametersAndTheDrive)
{
    const ModeRow& row = GetParam();
    Ref<CDWriterStub> writer = drive(row.caps);
    Ref<IOptionsFilter> filter = filterFor(writer.get(), row.discType, row.parameters);
    // An empty list means that the filter itself is missing, so there is nothing to query and the
    // test ends here.
    if (row.modes.empty()) {
        EXPECT_FALSE(filter) << "no write mode allowed: no filter";
        return;
    }
    ASSERT_TRUE(filter);
    // All four modes are probed, so one allowed by mistake shows up too. Vectors compare in order,
    // hence the ascending lists in the rows.
    EXPECT_EQ(allowedOf(filter.get(), kWriteMode, {0, 1, 2, 3}), row.modes);
    EXPECT_EQ(defaultOf(filter.get(), kWriteMode), row.defaultMode);
}

// The row's name becomes part of the test's name, so it must be unique and hold only characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Rows, CreatorWriteModes, ::testing::ValuesIn(modeRows()),
                         [](const auto& info) { return info.param.name; });

TEST(CreatorFilter, EraseHoldsSimulationVerificationAndZeroFillAndOffersTheEraseModes)
{
    // The drive reports every simulation flag, so simulation held at 0 below can only come from
    // the erase job.
    Ref<CDWriterStub> writer = drive({.dao = true, .tao = true, .simulate = true, .simulateDao = true,
                                      .simulateRealSao = true});
    Ref<IOptionsFilter> filter = filterFor(writer.get(), 2, eraseJob());
    ASSERT_TRUE(filter);
    EXPECT_TRUE(heldAt(filter.get(), kSimulate, 0));
    EXPECT_TRUE(heldAt(filter.get(), kVerify, 0));
    EXPECT_TRUE(heldAt(filter.get(), kZeroFill, 0));
    // Of the four values probed only 1 and 2 may pass, and 1 is preselected.
    EXPECT_EQ(allowedOf(filter.get(), kEraseMode, {0, 1, 2, 3}), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(defaultOf(filter.get(), kEraseMode), 1);
    EXPECT_FALSE(listsKey(filter.get(), kFormatMode)) << "formatting is left to the drive";
}

// Varies the simulation flags and the number of new sessions; everything else comes from
// dataDisc(1).
struct SimulationRow {
    std::string name;
    CapsFlags caps;
    std::int32_t newSessions;
    // True: the filter pins the option to 0. False: it does not mention the option at all.
    bool held;
};

class CreatorSimulation : public ::testing::TestWithParam<SimulationRow> {};

TEST_P(CreatorSimulation, IsHeldOffUnlessTheDriveSimulatesThisWrite)
{
    const SimulationRow& row = GetParam();
    BuildParameters p = dataDisc(1);
    p.newSessions = row.newSessions;
    Ref<CDWriterStub> writer = drive(row.caps);
    Ref<IOptionsFilter> filter = filterFor(writer.get(), kCdR, p);
    ASSERT_TRUE(filter);
    EXPECT_EQ(heldAt(filter.get(), kSimulate, 0), row.held);
    // Checked apart from the value, because a filter that listed the key and allowed both settings
    // would also pass the line above.
    EXPECT_EQ(listsKey(filter.get(), kSimulate), row.held);
}

// Missing simulateRealSao does no harm with one new session but holds the option with two. Without
// simulate or simulateDao it is held even for one session.
INSTANTIATE_TEST_SUITE_P(
    Rows, CreatorSimulation,
    ::testing::Values(
        SimulationRow{"AllSimulationModes", {.dao = true, .sao = true, .simulate = true, .simulateDao = true, .simulateRealSao = true}, 1, false},
        SimulationRow{"OneSessionWithoutRawSimulation", {.dao = true, .sao = true, .simulate = true, .simulateDao = true}, 1, false},
        SimulationRow{"TwoSessionsWithoutRawSimulation", {.dao = true, .sao = true, .realSao = true, .simulate = true, .simulateDao = true}, 2, true},
        SimulationRow{"NoDiscAtOnceSimulation", {.dao = true, .sao = true, .simulate = true, .simulateRealSao = true}, 1, true},
        SimulationRow{"NoSimulation", {.dao = true, .sao = true, .simulateDao = true, .simulateRealSao = true}, 1, true}),
    [](const auto& info) { return info.param.name; });

// Goes through three jobs on the same drive: a data disc that leaves both options open, an audio
// copy that pins both to 0, and a rewrite that must format.
TEST(CreatorFilter, VerificationOnlyForModeOneDataAndFormattingAsTheCreatorSays)
{
    const CapsFlags caps{.dao = true, .sao = true};
    Ref<CDWriterStub> writer = drive(caps);
    Ref<IOptionsFilter> data = filterFor(writer.get(), kCdR, dataDisc(1));
    ASSERT_TRUE(data);
    EXPECT_FALSE(listsKey(data.get(), kVerify));
    EXPECT_FALSE(listsKey(data.get(), kFormatMode));

    BuildParameters audio = copyOf(TrackKind::Audio, 2);
    // copyOf allows formatting, so it is withdrawn here to see the option held at 0.
    audio.formattingAllowed = false;
    Ref<IOptionsFilter> copy = filterFor(writer.get(), kCdR, audio);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(heldAt(copy.get(), kVerify, 0));
    EXPECT_TRUE(heldAt(copy.get(), kFormatMode, 0));

    BuildParameters rewrite = dataDisc(1);
    rewrite.formattingAllowed = false;
    // The requirement outweighs the missing permission: the option is not held at 0 as for the
    // audio copy but narrowed to 2.
    rewrite.formattingRequired = true;
    Ref<IOptionsFilter> required = filterFor(writer.get(), kCdR, rewrite);
    ASSERT_TRUE(required);
    EXPECT_EQ(allowedOf(required.get(), kFormatMode, {0, 1, 2}), std::vector<std::int32_t>{2});
    EXPECT_EQ(defaultOf(required.get(), kFormatMode), 2);
}

// Counts what a provider's listener hears.
class CountingListener final : public IOptionsFilterProviderListener {
public:
    // The counts are fixed and nothing is ever deleted, because the listeners live on the test's
    // stack.
    std::int32_t AddRef() override { return 2; }
    std::int32_t Release() override { return 1; }
    bool QueryInterface(std::int32_t, void** out) override
    {
        *out = nullptr;
        return false;
    }
    bool OnAttached(IInterface*) override { return true; }
    void OnDetached(IInterface*) override {}
    void OnFilterChanged(IOptionsFilterProvider*) override { ++changes; }

    int changes = 0;
};

// Follows one cache through its life: providers made before any description, one description
// reaching both of them, and a provider made afterwards.
TEST(CreatorProviderCache, OnePairIsOneProviderThatHearsEveryNewDescription)
{
    Ref<CDWriterStub> writer = drive({.dao = true, .sao = true, .tao = true});
    CCreatorFilterProviderCache cache;
    Ref<IOptionsFilterProviderAndListener> first = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), kCdR));
    Ref<IOptionsFilterProviderAndListener> again = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), kCdR));
    Ref<IOptionsFilterProviderAndListener> other = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), kDvdMinusR));
    ASSERT_TRUE(first && other);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_NE(first.get(), other.get());
    // Three requests but two questions to the drive: the second request for kCdR was served from
    // the cache.
    EXPECT_EQ(writer->askedTypes, (std::vector<std::int32_t>{kCdR, kDvdMinusR})) << "capabilities read once per provider";
    EXPECT_TRUE(writer->clearedOnEntry);
    EXPECT_FALSE(Ref<IOptionsFilter>::adopt(first->GetOptionsFilter())) << "nothing described yet";

    // Declared after the cache and the providers, so destroyed before them; both must be removed
    // again below, or a provider could keep a dangling pointer.
    CountingListener firstHears, otherHears;
    first->AddListener(&firstHears);
    other->AddListener(&otherHears);
    // A single call has to reach both providers, each exactly once, although they belong to
    // different disc types.
    cache.SetParameters(copyOf(TrackKind::Audio, 12));
    EXPECT_EQ(firstHears.changes, 1);
    EXPECT_EQ(otherHears.changes, 1);
    // The provider that had no filter a moment ago now gives one, so callers can keep their
    // provider across descriptions.
    Ref<IOptionsFilter> filter = Ref<IOptionsFilter>::adopt(first->GetOptionsFilter());
    ASSERT_TRUE(filter);
    // Same job, disc type and flags as the twelve-track audio row, hence the same default.
    EXPECT_EQ(defaultOf(filter.get(), kWriteMode), 2);
    first->RemoveListener(&firstHears);
    other->RemoveListener(&otherHears);

    // A provider made after the description gets it at once.
    Ref<IOptionsFilterProviderAndListener> late = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), 2));
    ASSERT_TRUE(late);
    EXPECT_TRUE(Ref<IOptionsFilter>::adopt(late->GetOptionsFilter()));
}

// Switching off must not empty the cache: the provider pointer is the same before and after.
TEST(CreatorProviderCache, DisabledHandsOutNothingButKeepsItsProviders)
{
    Ref<CDWriterStub> writer = drive({.dao = true, .sao = true});
    CCreatorFilterProviderCache cache;
    Ref<IOptionsFilterProviderAndListener> before = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), kCdR));
    cache.SetEnabled(false);
    EXPECT_EQ(cache.GetProvider(writer.get(), kCdR), nullptr);
    // This pair was never cached, so the request also shows that a disabled cache makes no new
    // provider.
    EXPECT_EQ(cache.GetProvider(writer.get(), kDvdMinusR), nullptr);
    cache.SetEnabled(true);
    Ref<IOptionsFilterProviderAndListener> after = Ref<IOptionsFilterProviderAndListener>::adopt(cache.GetProvider(writer.get(), kCdR));
    EXPECT_EQ(before.get(), after.get());
    // One question in all: neither the disabled requests nor switching back on asked the drive
    // again.
    EXPECT_EQ(writer->askedTypes.size(), 1u);
}

// With answers these flags give the twelve-track audio copy modes 0, 2 and 3; here the missing
// answer alone leaves no filter.
TEST(CreatorProviderCache, ADriveWithoutCapabilitiesAllowsNoWriteMode)
{
    Ref<CDWriterStub> writer = drive({.dao = true, .sao = true, .tao = true}, false);
    EXPECT_FALSE(filterFor(writer.get(), kCdR, copyOf(TrackKind::Audio, 1)));
}

} // namespace

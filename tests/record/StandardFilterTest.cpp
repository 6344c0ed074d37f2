// The writer's standard filter of a creator, a disc and its drive, its transfer-buffer
// default, and how a disc can be written over.
#include "tests/support/DiscFakes.h"
#include "tests/support/FilterInspection.h"

#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "image/CCreatorFilterProviderCache.h"
#include "image/CEraseDiscImageCreator.h"
#include "orbx/IDiscImageCreator.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptionsFilter.h"
#include "options/OptionsFactories.h"
#include "orbx/IOptionsFilterProviderAndListener.h"
#include "orbx/OptionKey.h"
#include "record/CInternalOptionsFilterProvider.h"
#include "record/PhysicalMemory.h"
#include "orbx/StandardFilterExports.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orbx;
using orbxtest::allowedOf;
using orbxtest::CapsFlags;
using orbxtest::CDWriterStub;
using orbxtest::defaultOf;
using orbxtest::heldAt;
using orbxtest::listsKey;
using orbxtest::typedDisc;

namespace {

constexpr std::int32_t kCdR = 1;
constexpr std::int32_t kCdRw = 2;
constexpr std::int32_t kDvdMinusRw = 7;
constexpr std::int32_t kDvdPlusRw = 8;
constexpr std::int32_t kDvdMinusRwRestrictedOverwrite = 10;

std::int32_t key(OptionKey k) { return keyNumber(k); }

// The creator's side of the chain: either its cache of drive-dependent providers (a one-track
// data disc left open) or a provider whose filter allows everything, so that the general and
// the drive's rules show alone.
class PermissiveProvider final : public COptionsFilterProvider_Impl {
public:
    IOptionsFilter* GetOptionsFilter() override
    {
        Ref<IBuildOptionsFilter> b = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
        b->Begin();
        b->Finish();
        return b->GetFilter();
    }
};

class TestCreator final : public CInterface_Impl<IDiscImageCreator, iid::DiscImageCreator> {
public:
    enum class Own { DataDisc, AllowsEverything };

    explicit TestCreator(Own own, bool needsErase = false) : own_(own), needsErase_(needsErase)
    {
        BuildParameters p;
        p.newSessions = 1;
        p.newTracks = 1;
        p.preferOpen = true;
        p.trackKind = TrackKind::Mode1;
        p.formattingAllowed = true;
        cache.SetParameters(p);
    }

    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter* d, std::int32_t t) override
    {
        ++providerRequests;
        if (own_ == Own::DataDisc)
            return cache.GetProvider(d, t);
        return new PermissiveProvider;
    }
    IDiscImage* CreateDiscImage() override { return nullptr; }
    std::int64_t GetImageSizeInBlocks() override { return 0; }
    std::int64_t GetImageSizeInBytes() override { return 0; }
    std::int64_t BlocksToBytes(std::int64_t) override { return 0; }
    bool CheckTarget(ICDR*) override { return true; }
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override { return nullptr; }
    bool NeedsImageFile(ICDR*) override { return false; }
    bool NeedsErase(ICDR*) override { return needsErase_; }
    bool SetProject(IProject*) override { return false; }
    bool AcceptsProject(IProject*) override { return false; }
    IProject* GetProject() override { return nullptr; }
    std::int32_t GetImageKind() override { return 1; }
    bool SetImageKind(std::int32_t) override { return false; }
    void SetStatusDevice(IStatusDevice*) override {}

    CCreatorFilterProviderCache cache;
    int providerRequests = 0;

private:
    Own own_;
    bool needsErase_;
};

Ref<TestCreator> creator(TestCreator::Own own, bool needsErase = false)
{
    return Ref<TestCreator>::adopt(new TestCreator(own, needsErase));
}

struct Target {
    Ref<CDWriterStub> drive;
    Ref<ICDR> disc;
};

Target target(std::int32_t discType, bool blank, const WriterCaps& caps, bool answers = true)
{
    Target t;
    t.drive = Ref<CDWriterStub>::adopt(new CDWriterStub(caps, answers));
    t.disc = typedDisc({discType, blank, true}, t.drive.get());
    return t;
}

Ref<IOptionsFilter> standardFilter(IDiscImageCreator* c, ICDR* disc)
{
    Ref<IOptionsFilter> filter;
    if (!ORBX_Project_CreateStandardOptionsFilter(c, disc, iid::OptionsFilter, filter.out()))
        return nullptr;
    return filter;
}

WriterCaps fullCaps()
{
    WriterCaps c = orbxtest::writerCaps({.dao = true, .sao = true, .realSao = true, .tao = true, .taoMs = true,
                                         .simulate = true, .simulateDao = true, .simulateRealSao = true,
                                         .burnProof = true});
    static const std::int32_t speeds[] = {4, 8, 16, 0};
    c.speedSteps = speeds;
    c.maxSpeedSetting = 16;
    return c;
}

TEST(StandardFilter, ChainsTheGeneralTheCreatorsAndTheDrivesRules)
{
    Target t = target(kCdR, true, fullCaps());
    Ref<TestCreator> data = creator(TestCreator::Own::DataDisc);
    Ref<IOptionsFilter> f = standardFilter(data.get(), t.disc.get());
    ASSERT_TRUE(f);
    // The general rules.
    EXPECT_TRUE(heldAt(f.get(), key(OptionKey::EraseMode), 0)) << "a CD-R cannot be erased";
    EXPECT_TRUE(heldAt(f.get(), key(OptionKey::FormatMode), 0));
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteDisc)), 1);
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteImageFile)), 0);
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::LockTray)), 0);
    EXPECT_TRUE(f->IsValid(key(OptionKey::BufferSize), 0x10000));
    EXPECT_FALSE(f->IsValid(key(OptionKey::BufferSize), 0xFFFF));
    EXPECT_FALSE(f->IsValid(key(OptionKey::BufferSize), 0x20000001));
    // The creator's modes and default, which the drive's list of every mode leaves alone.
    EXPECT_EQ(allowedOf(f.get(), key(OptionKey::WriteMode), {0, 1, 2, 3}), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteMode)), 1);
    // The drive's.
    EXPECT_EQ(allowedOf(f.get(), key(OptionKey::WriteSpeed), {2, 4, 8, 16, 32}), (std::vector<std::int32_t>{4, 8, 16}));
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteSpeed)), 16);
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::UnderrunProtection)), 1);
    EXPECT_TRUE(f->IsValid(key(OptionKey::Simulate), 1));
    EXPECT_EQ(t.drive->askedTypes.back(), kCdR);
}

TEST(StandardFilter, TheDrivesModesAreTheTrackAndSessionAtOnceOnesItHas)
{
    Target t = target(kCdR, true, fullCaps());
    Ref<TestCreator> any = creator(TestCreator::Own::AllowsEverything);
    Ref<IOptionsFilter> f = standardFilter(any.get(), t.disc.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(allowedOf(f.get(), key(OptionKey::WriteMode), {0, 1, 2, 3}), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteMode)), 0) << "the drive's -1 corrected to the nearest mode";

    Target taoOnly = target(kCdR, true, orbxtest::writerCaps({.tao = true, .simulate = true, .simulateDao = true}));
    Ref<IOptionsFilter> g = standardFilter(any.get(), taoOnly.disc.get());
    ASSERT_TRUE(g);
    EXPECT_EQ(allowedOf(g.get(), key(OptionKey::WriteMode), {0, 1, 2, 3}), (std::vector<std::int32_t>{1, 3}));
}

TEST(StandardFilter, FailingCapabilitiesAllowNoModeAndHoldSimulationAndUnderrunProtectionOff)
{
    Target t = target(kCdR, true, fullCaps(), false);
    Ref<TestCreator> any = creator(TestCreator::Own::AllowsEverything);
    Ref<IOptionsFilter> f = standardFilter(any.get(), t.disc.get());
    ASSERT_TRUE(f);
    EXPECT_TRUE(allowedOf(f.get(), key(OptionKey::WriteMode), {0, 1, 2, 3}).empty()) << "an empty list";
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteMode)), -1);
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::WriteSpeed)), 0);
    EXPECT_TRUE(heldAt(f.get(), key(OptionKey::Simulate), 0));
    EXPECT_TRUE(heldAt(f.get(), key(OptionKey::UnderrunProtection), 0));
}

TEST(StandardFilter, ADvdMinusRwIsAskedAsRestrictedOverwriteAndNeverSimulates)
{
    Ref<TestCreator> any = creator(TestCreator::Own::AllowsEverything);
    for (std::int32_t type : {kDvdMinusRw, kDvdMinusRwRestrictedOverwrite}) {
        Target t = target(type, false, fullCaps());
        Ref<IOptionsFilter> f = standardFilter(any.get(), t.disc.get());
        ASSERT_TRUE(f);
        EXPECT_EQ(t.drive->askedTypes, std::vector<std::int32_t>{kDvdMinusRwRestrictedOverwrite}) << type;
        EXPECT_TRUE(heldAt(f.get(), key(OptionKey::Simulate), 0)) << type;
    }
}

TEST(StandardFilter, SessionAtOnceOnlyDrivesSimulateOnlyInThatMode)
{
    Ref<TestCreator> any = creator(TestCreator::Own::AllowsEverything);
    Target daoOnly = target(kCdR, true, orbxtest::writerCaps({.dao = true, .sao = true, .simulate = true}));
    Ref<IOptionsFilter> f = standardFilter(any.get(), daoOnly.disc.get());
    ASSERT_TRUE(f);
    EXPECT_TRUE(heldAt(f.get(), key(OptionKey::Simulate), 0)) << "simulation set, but not in disc-at-once";

    Target both = target(kCdR, true, orbxtest::writerCaps({.dao = true, .sao = true, .tao = true, .simulate = true}));
    Ref<IOptionsFilter> g = standardFilter(any.get(), both.disc.get());
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->IsValid(key(OptionKey::Simulate), 1)) << "track-at-once can simulate";
}

TEST(StandardFilter, ADiscThatMustBeErasedExcludesNoEraseAndHoldsSimulationOff)
{
    Target t = target(kCdRw, false, fullCaps());
    Ref<IOptionsFilter> keep = standardFilter(creator(TestCreator::Own::AllowsEverything).get(), t.disc.get());
    ASSERT_TRUE(keep);
    EXPECT_EQ(allowedOf(keep.get(), key(OptionKey::EraseMode), {0, 1, 2}), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(defaultOf(keep.get(), key(OptionKey::EraseMode)), 0);

    Ref<IOptionsFilter> erase = standardFilter(creator(TestCreator::Own::AllowsEverything, true).get(), t.disc.get());
    ASSERT_TRUE(erase);
    EXPECT_EQ(allowedOf(erase.get(), key(OptionKey::EraseMode), {0, 1, 2}), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(defaultOf(erase.get(), key(OptionKey::EraseMode)), 1);
    EXPECT_TRUE(heldAt(erase.get(), key(OptionKey::Simulate), 0));
    std::int32_t corrected = -1;
    EXPECT_TRUE(erase->Correct(key(OptionKey::Simulate), 1, &corrected));
    EXPECT_EQ(corrected, 0);
}

TEST(StandardFilter, IsNullWithoutCreatorDiscDriveOrCreatorFilter)
{
    Target t = target(kCdR, true, fullCaps());
    Ref<TestCreator> data = creator(TestCreator::Own::DataDisc);
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(ORBX_Project_CreateStandardOptionsFilter(nullptr, t.disc.get(), iid::OptionsFilter, &out));
    EXPECT_FALSE(ORBX_Project_CreateStandardOptionsFilter(data.get(), nullptr, iid::OptionsFilter, &out));
    Ref<ICDR> driveless = typedDisc({kCdR, true, true});
    EXPECT_FALSE(ORBX_Project_CreateStandardOptionsFilter(data.get(), driveless.get(), iid::OptionsFilter, &out));
    Ref<ICDR> untyped = typedDisc({-1, true, true}, t.drive.get());
    EXPECT_FALSE(ORBX_Project_CreateStandardOptionsFilter(data.get(), untyped.get(), iid::OptionsFilter, &out));
    // The one-track data disc on a drive without any write mode: the creator offers no filter.
    Target none = target(kCdR, true, orbxtest::writerCaps({}));
    EXPECT_FALSE(ORBX_Project_CreateStandardOptionsFilter(data.get(), none.disc.get(), iid::OptionsFilter, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(1)) << "out untouched";
}

TEST(StandardFilter, IsBuiltAnewOnEveryRequestAndPassesTheCreatorsChangesOn)
{
    Target t = target(kCdR, true, fullCaps());
    Ref<TestCreator> data = creator(TestCreator::Own::DataDisc);
    auto* made = new CInternalOptionsFilterProvider;
    Ref<CInternalOptionsFilterProvider> provider = Ref<CInternalOptionsFilterProvider>::adopt(made);
    provider->SetTarget(data.get(), t.disc.get());
    Ref<IOptionsFilter> a = Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter());
    Ref<IOptionsFilter> b = Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());

    struct Hears final : IOptionsFilterProviderListener {
        std::int32_t AddRef() override { return 2; }
        std::int32_t Release() override { return 1; }
        bool QueryInterface(std::int32_t, void** out) override { *out = nullptr; return false; }
        bool OnAttached(IInterface*) override { return true; }
        void OnDetached(IInterface*) override {}
        void OnFilterChanged(IOptionsFilterProvider*) override { ++changes; }
        int changes = 0;
    } host;
    provider->AddListener(&host);
    BuildParameters twoSessions;
    twoSessions.newSessions = 2;
    twoSessions.trackKind = TrackKind::Mode1;
    twoSessions.newTracks = 1;
    data->cache.SetParameters(twoSessions);
    EXPECT_EQ(host.changes, 1) << "the creator's new description reaches the writer's listeners";
    provider->SetTarget(nullptr, nullptr);
    EXPECT_EQ(host.changes, 2);
    EXPECT_FALSE(Ref<IOptionsFilter>::adopt(provider->GetOptionsFilter()));
    data->cache.SetParameters(twoSessions);
    EXPECT_EQ(host.changes, 2) << "no longer registered on the creator's provider";
    provider->RemoveListener(&host);
}

struct MemoryRow {
    std::uint32_t total;
    std::int32_t buffer;
};

class TransferBufferDefault : public ::testing::TestWithParam<MemoryRow> {};

std::uint32_t gReported = 0;
std::uint32_t reported() { return gReported; }

TEST_P(TransferBufferDefault, IsFifteenPercentOfTheMemoryWithinItsBounds)
{
    gReported = GetParam().total;
    PhysicalMemorySource previous = setPhysicalMemorySource(reported);
    Target t = target(kCdR, true, fullCaps());
    Ref<IOptionsFilter> f = standardFilter(creator(TestCreator::Own::AllowsEverything).get(), t.disc.get());
    setPhysicalMemorySource(previous);
    ASSERT_TRUE(f);
    EXPECT_EQ(defaultOf(f.get(), key(OptionKey::BufferSize)), GetParam().buffer);
}

INSTANTIATE_TEST_SUITE_P(Rows, TransferBufferDefault,
                         ::testing::Values(MemoryRow{512u << 20, 80530636}, MemoryRow{64u << 20, 16777216},
                                           MemoryRow{0xFFFFFFFFu, 134217728}));

TEST(TransferBufferDefaultOfThisMachine, IsTheLargestOnAMachineOf895MiBOrMore)
{
    const std::uint32_t total = totalPhysicalMemory();
    if (total < (895u << 20))
        GTEST_SKIP() << "this machine reports " << total << " bytes";
    EXPECT_EQ(defaultTransferBufferBytes(total), 134217728);
}

TEST(OverwriteCaps, EraseFirstInPlaceOrNeither)
{
    Ref<TestCreator> plain = creator(TestCreator::Own::AllowsEverything);
    Ref<TestCreator> erasing = creator(TestCreator::Own::AllowsEverything, true);
    Ref<ICDR> blankCdR = typedDisc({kCdR, true, true});
    Ref<ICDR> dvdPlusRw = typedDisc({kDvdPlusRw, false, true});
    Ref<ICDR> blankDvdMinusRw = typedDisc({kDvdMinusRw, true, true});
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(erasing.get(), blankCdR.get()), 1);
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(plain.get(), blankCdR.get()), 0);
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(plain.get(), dvdPlusRw.get()), 2);
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(plain.get(), blankDvdMinusRw.get()), 2) << "a blank DVD-RW is written in place";
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(nullptr, dvdPlusRw.get()), 0);
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(plain.get(), nullptr), 0);
}

TEST(OverwriteCaps, TheEraseCreatorAlwaysErasesFirst)
{
    Ref<IDiscImageCreator> erase = Ref<IDiscImageCreator>::adopt(CEraseDiscImageCreator::create(nullptr));
    ASSERT_TRUE(erase);
    Ref<ICDR> cdrw = typedDisc({kCdRw, true, true});
    EXPECT_EQ(ORBX_Project_GetOverwriteCaps(erase.get(), cdrw.get()), 1);
}

} // namespace

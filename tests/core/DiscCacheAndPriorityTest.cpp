// The disc-cache registry, and the write priority boost with overlapping scopes.
#include <windows.h>

#include "core/CBoostPriority.h"
#include "core/CInterface_Impl.h"
#include "core/DiscCacheList.h"
#include "orbx/IDiscCache.h"
#include "orbx/DriveExports.h"
#include "orbx/DriveInfo.h"
#include "orbx/OrbxExports.h"
#include "tests/support/CDWriterStub.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>
#include <vector>

using namespace orbx;

namespace {

class RecordingCache final : public CInterface_Impl<IDiscCache, iid::DiscCache> {
public:
    void Clear(std::int32_t a, std::int32_t t, std::int32_t l) override
    {
        cleared.emplace_back(a, t, l);
        if (onClear)
            onClear();
    }
    std::vector<std::tuple<int, int, int>> cleared;
    std::function<void()> onClear;
};

class NoCache final : public CInterface_Impl<IInterface, 999> {};

TEST(DiscCacheList, RegistersOnceAndClearsEachCacheWithTheAddress)
{
    DiscCacheList list;
    auto* a = new RecordingCache;
    auto* b = new RecordingCache;
    auto* none = new NoCache;
    list.add(a);
    list.add(a);
    list.add(none);
    list.add(b);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(a->AddRef(), 3) << "one reference for the list, however often it was added";
    a->Release();
    EXPECT_EQ(none->AddRef(), 2) << "an object without a disc cache keeps no reference";
    none->Release();
    list.clear(1, 2, 3);
    using Calls = std::vector<std::tuple<int, int, int>>;
    EXPECT_EQ(a->cleared, (Calls{{1, 2, 3}}));
    EXPECT_EQ(b->cleared, (Calls{{1, 2, 3}}));
    none->Release();
    a->Release();
    b->Release();
}

// A manager's disc scheme leaves the list when the manager ends, also from inside a Clear
// that released the manager's last reference: that walk still reaches every cache.
TEST(DiscCacheList, RemovingTakesACacheOutOnceAlsoDuringAClear)
{
    DiscCacheList list;
    auto* a = new RecordingCache;
    auto* b = new RecordingCache;
    auto* c = new RecordingCache;
    for (RecordingCache* cache : {a, b, c})
        list.add(cache);
    a->onClear = [&] { list.remove(b); };
    list.clear(1, 2, 3);
    using Calls = std::vector<std::tuple<int, int, int>>;
    for (RecordingCache* cache : {a, b, c})
        EXPECT_EQ(cache->cleared, (Calls{{1, 2, 3}}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(b->AddRef(), 2) << "the list's reference went with the entry";
    b->Release();
    list.remove(b);
    EXPECT_EQ(list.size(), 2u);

    a->onClear = nullptr;
    list.clear(4, 5, 6);
    EXPECT_EQ(b->cleared.size(), 1u) << "a cache taken out is not asked again";
    EXPECT_EQ(c->cleared.size(), 2u);
    for (RecordingCache* cache : {a, b, c})
        cache->Release();
}

// The list never forgets a cache of its own accord: a cache that is not in it is one that
// was never added, was taken out, or whose object refused the disc-cache side.
TEST(DiscCacheList, ClearingReachesNoCacheThatIsNotInTheList)
{
    DiscCacheList list;
    auto* refused = new NoCache;
    auto* outside = new RecordingCache;
    list.add(refused);
    list.add(nullptr);
    list.clear(1, 2, 3);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(outside->cleared.empty());

    // The process-wide list behind the export knows neither either.
    ORBX_ClearDiscCacheByDriveAddress(1, 2, 3);
    EXPECT_TRUE(outside->cleared.empty());
    EXPECT_EQ(ORBX_GetLastError(), 0);
    refused->Release();
    outside->Release();
}

// A drive at a chosen address; the caches key their discs by the address bytes read as
// signed numbers, as the "mmcdisc:" URLs and the drives' own lookups do.
class DriveAt final : public orbxtest::CDWriterStub {
public:
    DriveAt(std::uint8_t hostAdapter, std::uint8_t target, std::uint8_t lun)
        : CDWriterStub(WriterCaps{}), address_{hostAdapter, target, lun}
    {
    }
    bool GetDeviceInfo(DriveInfo* info) override
    {
        info->hostAdapter = address_[0];
        info->target = address_[1];
        info->lun = address_[2];
        return true;
    }

private:
    std::uint8_t address_[3];
};

TEST(DiscCacheList, ClearingByDriveGivesTheCachesItsAddressAsSignedBytes)
{
    auto* cache = new RecordingCache;
    RegisterDiscCache(cache);
    using Calls = std::vector<std::tuple<int, int, int>>;
    struct Case {
        std::uint8_t hostAdapter, target, lun;
        std::tuple<int, int, int> cleared;
    } cases[] = {
        {0, 1, 0, {0, 1, 0}},
        {127, 15, 7, {127, 15, 7}},
        {200, 0x80, 0xFF, {-56, -128, -1}},
    };
    for (const Case& c : cases) {
        cache->cleared.clear();
        auto* drive = new DriveAt(c.hostAdapter, c.target, c.lun);
        ORBX_ClearDiscCacheByDrive(static_cast<orbx::ICDWriter*>(drive));
        EXPECT_EQ(cache->cleared, (Calls{c.cleared})) << int(c.hostAdapter);
        static_cast<orbx::ICDWriter*>(drive)->Release();
    }
    ORBX_ClearDiscCacheByDrive(nullptr);
    EXPECT_EQ(cache->cleared.size(), 1u) << "no drive, nothing cleared";
    DiscCacheList::instance().remove(cache);
    cache->Release();
}

TEST(BoostPriority, RaisesForTheScopeAndRestores)
{
    HANDLE process = GetCurrentProcess();
    HANDLE thread = GetCurrentThread();
    DWORD classBefore = GetPriorityClass(process);
    int priorityBefore = GetThreadPriority(thread);
    {
        CBoostPriority boost(HIGH_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST);
        EXPECT_EQ(GetPriorityClass(process), DWORD(HIGH_PRIORITY_CLASS));
        EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    }
    EXPECT_EQ(GetPriorityClass(process), classBefore);
    EXPECT_EQ(GetThreadPriority(thread), priorityBefore);
}

TEST(BoostPriority, OverlappingScopesRestoreTheClassWhicheverEndsLast)
{
    HANDLE process = GetCurrentProcess();
    DWORD classBefore = GetPriorityClass(process);
    // Writer first, filler second, writer ends first: the order that left the process
    // raised when each scope restored what it had found.
    auto* writer = new CBoostPriority(HIGH_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST);
    std::thread filler([&] {
        CBoostPriority boost(HIGH_PRIORITY_CLASS, THREAD_PRIORITY_HIGHEST);
        delete writer;
        EXPECT_EQ(GetPriorityClass(process), DWORD(HIGH_PRIORITY_CLASS)) << "still raised while one scope lives";
    });
    filler.join();
    EXPECT_EQ(GetPriorityClass(process), classBefore);
}

} // namespace

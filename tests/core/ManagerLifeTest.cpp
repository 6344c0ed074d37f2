// Creating, sharing and destroying the one manager through the exports.
#include "OrbxDll.h"

#include "orbx/IManagerCallbacks.h"

#include <psapi.h>

#include <cstdio>
#include <cwchar>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;

namespace {

using CreateManager = bool (*)(std::int32_t, void**);
using GetPointer = void* (*)();

class ManagerLife : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.loaded()); }

    OrbxDll dll;
    CreateManager create = dll.get<CreateManager>("ORBX_CreateManager");
    GetPointer getMan = dll.get<GetPointer>("ORBX_GetMan");
    GetPointer getStatusDevice = dll.get<GetPointer>("ORBX_GetDefaultStatusDevice");
    void (*cleanup)() = dll.get<void (*)()>("ORBX_Cleanup");
};

TEST_F(ManagerLife, NothingExistsBeforeTheFirstCreation)
{
    EXPECT_EQ(getMan(), nullptr);
    EXPECT_EQ(getStatusDevice(), nullptr);
    EXPECT_EQ(dll.call<void*>("ORBX_GetGlobalLocMap"), nullptr);
}

TEST_F(ManagerLife, FirstCreationWithAnUnansweredNumberLeavesNoManager)
{
    void* p = reinterpret_cast<void*>(1);
    EXPECT_FALSE(create(2, &p));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(getMan(), nullptr);
}

TEST_F(ManagerLife, LaterCallsShareOneManager)
{
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_TRUE(create(1, &a));
    ASSERT_TRUE(create(1, &b));
    EXPECT_EQ(a, b);
    void* m = getMan();
    EXPECT_EQ(m, a);

    void* main = nullptr;
    ASSERT_TRUE(callSlot<bool>(a, 2, 0, &main));
    EXPECT_EQ(main, a) << "number 0 answers the IManager side";

    // A failing query of a later call leaves the manager usable.
    void* bad = reinterpret_cast<void*>(1);
    EXPECT_FALSE(create(2, &bad));
    EXPECT_EQ(bad, nullptr);
    void* again = getMan();
    EXPECT_EQ(again, a);
    for (void* p : {a, b, m, main, again})
        releaseSlot(p);
}

TEST_F(ManagerLife, HostReleasesLeaveTheManagerAliveUntilCleanup)
{
    void* a = nullptr;
    ASSERT_TRUE(create(1, &a));
    EXPECT_EQ(releaseSlot(a), 1) << "the library keeps one reference of its own";
    void* m = getMan();
    EXPECT_EQ(m, a);
    releaseSlot(m);
}

TEST_F(ManagerLife, CleanupDestroysWhateverTheHostHoldsAndCreationStartsAgain)
{
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_TRUE(create(1, &a));
    ASSERT_TRUE(create(1, &b));
    cleanup();
    EXPECT_EQ(getMan(), nullptr);
    EXPECT_EQ(getStatusDevice(), nullptr);

    void* c = nullptr;
    ASSERT_TRUE(create(1, &c));
    void* m = getMan();
    EXPECT_EQ(m, c);
    releaseSlot(m);
    releaseSlot(c);
}

// The drive stack reaches the manager on its own (sense texts become string objects through
// it): after the clean-up it finds none, whether the host still holds a reference on the
// torn-down manager or the manager is gone, and a new manager is found again.
TEST_F(ManagerLife, TheDriveStackFindsNoManagerAfterCleanup)
{
    auto senseText = dll.get<void*(__stdcall*)(int, int, int)>("ORBX_SCSISenseToString");
    ASSERT_NE(senseText, nullptr);
    void* before = senseText(5, 0x24, 0);
    EXPECT_EQ(before, nullptr) << "no manager yet";

    void* held = nullptr;
    ASSERT_TRUE(create(1, &held));
    EXPECT_NE(orbxtest::takeNarrow(senseText(5, 0x24, 0)), "<null>");
    cleanup();
    EXPECT_EQ(senseText(5, 0x24, 0), nullptr) << "the host still holds the torn-down manager";
    releaseSlot(held);
    EXPECT_EQ(senseText(5, 0x24, 0), nullptr) << "the manager is gone";

    void* again = nullptr;
    ASSERT_TRUE(create(1, &again));
    EXPECT_NE(orbxtest::takeNarrow(senseText(5, 0x24, 0)), "<null>");
    releaseSlot(again);
    cleanup();
    EXPECT_EQ(senseText(5, 0x24, 0), nullptr) << "the manager is gone";
}

TEST_F(ManagerLife, DefaultStatusDeviceIsTheManagersSide)
{
    void* a = nullptr;
    ASSERT_TRUE(create(1, &a));
    void* sd = getStatusDevice();
    ASSERT_NE(sd, nullptr);
    void* viaQuery = nullptr;
    ASSERT_TRUE(callSlot<bool>(a, 2, 19, &viaQuery));
    EXPECT_EQ(sd, viaQuery);
    releaseSlot(viaQuery);
    releaseSlot(sd);
    releaseSlot(a);
}

// The host's replacements for the temporary path and file: the manager asks them while it
// is built.
class HostPaths final : public orbx::IManagerCallbacks {
public:
    const char* GetLogFilePath() override { return nullptr; }
    std::uint32_t GetTempPath(std::uint32_t capacity, wchar_t* buffer) override
    {
        ++pathCalls;
        std::wcsncpy(buffer, L"Z:\\host-temp\\", capacity);
        return static_cast<std::uint32_t>(std::wcslen(buffer));
    }
    std::uint32_t GetTempFileName(const wchar_t* folder, const wchar_t* prefix, std::uint32_t, wchar_t* buffer) override
    {
        ++fileCalls;
        std::wcscpy(buffer, folder);
        std::wcscat(buffer, prefix);
        std::wcscat(buffer, L"1.tmp");
        return 1;
    }
    int pathCalls = 0;
    int fileCalls = 0;
};

TEST_F(ManagerLife, HostCallbacksGiveTheTemporaryFolderAndFile)
{
    HostPaths paths;
    void* m = nullptr;
    ASSERT_TRUE(dll.call<bool>("ORBX_CreateManagerEx", std::int32_t(1), &m, static_cast<orbx::IManagerCallbacks*>(&paths)));
    EXPECT_EQ(paths.pathCalls, 1);
    EXPECT_EQ(paths.fileCalls, 1);
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(m, 63)), "Z:\\host-temp\\");
    EXPECT_EQ(orbxtest::takeNarrow(callSlot<void*>(m, 23)), "Z:\\host-temp\\ORBX1.tmp");
    releaseSlot(m);
}

TEST_F(ManagerLife, GlobalLocatorMapHasItsFlagsSetAndGoesAtCleanup)
{
    void* m = nullptr;
    ASSERT_TRUE(create(1, &m));
    void* map = dll.call<void*>("ORBX_GetGlobalLocMap");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(map, 3), 3u);
    releaseSlot(map);
    releaseSlot(m);
    cleanup();
    EXPECT_EQ(dll.call<void*>("ORBX_GetGlobalLocMap"), nullptr);
}

// The process's private bytes: its committed private memory. The system gives the same figure
// as PrivateUsage and PagefileUsage; Wine fills only the second.
std::size_t privateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return 0;
    return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
}

// Each cycle makes and destroys the manager and its global locator map; what one cycle
// leaves behind shows as growth over a thousand. The host's paths keep temporary files away.
TEST_F(ManagerLife, CreationCyclesLeaveThePrivateBytesWhereTheFirstLeftThem)
{
    constexpr int kCycles = 1000;
    constexpr std::size_t kBoundBytes = 64 * 1024;
    HostPaths paths;
    auto cycle = [&] {
        void* m = nullptr;
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManagerEx", std::int32_t(1), &m,
                                   static_cast<orbx::IManagerCallbacks*>(&paths)));
        releaseSlot(m);
        cleanup();
    };
    cycle();
    std::size_t first = privateBytes();
    ASSERT_NE(first, 0u);
    for (int i = 1; i < kCycles; ++i)
        cycle();
    std::size_t last = privateBytes();
    std::printf("private bytes after the first cycle %zu, after %d cycles %zu\n", first, kCycles, last);
    EXPECT_LE(last, first + kBoundBytes);
}

} // namespace

// Creating, sharing and destroying the one manager through the exports.
#include "OrbxDll.h"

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

} // namespace

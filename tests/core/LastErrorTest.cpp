// The per-thread last error through the exports: what a thread records it reads back, and
// the entries of ended threads are swept by the next access from another thread.
#include "OrbxDll.h"

#include <thread>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;

namespace {

class LastError : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dll.loaded()); }

    void set(std::int32_t code, void* props) { setError(code, props); }
    void* newProperties() { return dll.call<void*>("ORBX_CreateProperties"); }
    // The count of the object after one more reference, with that reference dropped again.
    static std::int32_t countOf(void* object)
    {
        std::int32_t n = callSlot<std::int32_t>(object, 0);
        releaseSlot(object);
        return n - 1;
    }

    OrbxDll dll;
    void (*setError)(std::int32_t, void*) = dll.get<void (*)(std::int32_t, void*)>("ORBX_SetLastError");
    std::int32_t (*getError)() = dll.get<std::int32_t (*)()>("ORBX_GetLastError");
    void* (*getProps)() = dll.get<void* (*)()>("ORBX_GetLastErrorProperties");
};

TEST_F(LastError, AThreadThatRecordedNothingReadsNothing)
{
    EXPECT_EQ(getError(), 0);
    EXPECT_EQ(getProps(), nullptr);
}

TEST_F(LastError, StatusCodesNeverReplaceAnError)
{
    void* p = newProperties();
    void* q = newProperties();
    set(-43, p);
    set(40, q);
    EXPECT_EQ(getError(), -43);
    void* got = getProps();
    EXPECT_EQ(got, p);
    releaseSlot(got);
    EXPECT_EQ(countOf(q), 1) << "the ignored call kept no reference";

    set(0, nullptr);
    EXPECT_EQ(getError(), 0);
    EXPECT_EQ(getProps(), nullptr);
    EXPECT_EQ(countOf(p), 1) << "clearing released the recorded properties";
    releaseSlot(p);
    releaseSlot(q);
}

TEST_F(LastError, ReadingHandsOutANewReferenceEachTime)
{
    void* p = newProperties();
    set(-5, p);
    void* a = getProps();
    void* b = getProps();
    EXPECT_EQ(countOf(p), 4);
    releaseSlot(a);
    releaseSlot(b);
    EXPECT_EQ(getError(), -5);
    releaseSlot(p);
}

TEST_F(LastError, EachThreadReadsItsOwn)
{
    set(-1, nullptr);
    std::int32_t seenByOther = 1;
    std::int32_t otherAfterSet = 1;
    std::thread([&] {
        seenByOther = getError();
        setError(-2, nullptr);
        otherAfterSet = getError();
    }).join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(otherAfterSet, -2);
    EXPECT_EQ(getError(), -1);
}

TEST_F(LastError, AnEndedThreadsEntryIsSweptByTheNextAccess)
{
    void* p = newProperties();
    getError();
    std::thread([&] { setError(-7, p); }).join();
    EXPECT_EQ(countOf(p), 2) << "the ended thread's entry still holds its reference";
    getError();
    EXPECT_EQ(countOf(p), 1) << "the sweep released it";
    releaseSlot(p);
}

TEST_F(LastError, ErrorMessagesAreZeroAndBelow)
{
    for (auto [code, isError] : {std::pair{0, true}, {-120, true}, {1, false}, {80, false}})
        EXPECT_EQ(dll.call<bool>("ORBX_IsErrorMessage", std::int32_t(code)), isError) << code;
}

} // namespace

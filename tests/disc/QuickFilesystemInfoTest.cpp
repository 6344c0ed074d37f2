// The record of one kind's result of the quick file-system detection, through its slots.
#include "DiscTestSupport.h"

#include "disc/CQuickFilesystemInfo.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace disctest;

namespace {

// A record starts with one reference. Two answered queries raise that to three, so the three
// releases return 2, 1 and 0, and the last one ends the record.
TEST(QuickFilesystemInfo, AnswersWhatItWasMadeWith)
{
    // The cast to the interface comes before the step to void*, because the slot calls need the
    // address of the interface part itself.
    void* info = static_cast<IQuickFilesystemInfo*>(new CQuickFilesystemInfo(4, 1, -1, -1, true));
    EXPECT_EQ(callSlot<std::int32_t>(info, 3), 1);   // GetState
    EXPECT_EQ(callSlot<std::int32_t>(info, 4), 4);   // GetKind
    EXPECT_EQ(callSlot<std::int64_t>(info, 5), -1);  // GetValueA
    EXPECT_EQ(callSlot<std::int64_t>(info, 6), -1);  // GetValueB
    EXPECT_TRUE(callSlot<bool>(info, 7));            // IsMainFilesystem

    void* asRecord = nullptr;
    void* asMain = nullptr;
    EXPECT_TRUE(callSlot<bool>(info, 2, std::int32_t(148), &asRecord));
    EXPECT_TRUE(callSlot<bool>(info, 2, std::int32_t(0), &asMain));
    EXPECT_EQ(asRecord, info);
    EXPECT_EQ(asMain, info);
    // Starts non-null, so the check below proves that a refused query writes null.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(callSlot<bool>(info, 2, std::int32_t(130), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 2);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(info, 1), 0);

    // A value of 1 << 40 would be lost if it passed through 32 bits.
    Ref<IQuickFilesystemInfo> other = Ref<IQuickFilesystemInfo>::adopt(new CQuickFilesystemInfo(1, 2, 7, 1LL << 40, false));
    EXPECT_EQ(other->GetKind(), 1);
    EXPECT_EQ(other->GetState(), 2);
    EXPECT_EQ(other->GetValueA(), 7);
    EXPECT_EQ(other->GetValueB(), 1LL << 40);
    EXPECT_FALSE(other->IsMainFilesystem());
}

TEST(QuickFilesystemInfo, DestructorSlotFreesTheRecord)
{
    void* info = static_cast<IQuickFilesystemInfo*>(new CQuickFilesystemInfo(0, 0, -1, -1, false));
    // This call ends the record, so info must not be used afterwards.
    callSlot<void>(info, 8, std::uint32_t(1));
}

} // namespace

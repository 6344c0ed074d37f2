// A model called through its raw table as a host built by another compiler calls it: the
// structure slots, then the model's own from slot 34 on.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace modeltest;

namespace {

TEST(ModelVtable, SlotsOfTheStructureAndTheModel)
{
    ModelRef m = blank(1);
    m->SetCapacity(360000);
    const void* table = m.get();
    EXPECT_TRUE(callSlot<bool>(table, 46));                    // SupportsPregapControl
    EXPECT_EQ(callSlot<std::int32_t>(table, 41), 0);           // AppendSession
    EXPECT_EQ(callSlot<std::int32_t>(table, 42, std::int64_t(1000), std::int32_t(3), std::int64_t(-1),
                                     std::int64_t(-1)), 0);    // AppendTrack
    EXPECT_EQ(callSlot<std::int32_t>(table, 11, std::int32_t(0)), 3);  // GetTrackType: the mode
    EXPECT_EQ(callSlot<std::int32_t>(table, 13, std::int32_t(0)), 1);  // GetTrackNumber
    EXPECT_EQ(callSlot<std::int64_t>(table, 52), 360000 - 11700 - 1000);  // GetRemainingCapacity
    EXPECT_EQ(callSlot<std::int64_t>(table, 33), 1000);        // the recorded end
    callSlot<void>(table, 34);                                 // Clear
    EXPECT_TRUE(m->IsEmpty());

    RowStructure structure{{0, 1, 150, 0, 1000}};
    ModelRef target = blank(1);
    EXPECT_TRUE(callSlot<bool>(target.get(), 40, static_cast<ISessionTrackStructure*>(&structure)));  // LayOutStructure
    EXPECT_EQ(target->GetTrackCount(), 1);
    EXPECT_FALSE(callSlot<bool>(target.get(), 40, static_cast<ISessionTrackStructure*>(&structure)));  // not empty
}

} // namespace

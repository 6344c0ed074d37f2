#include "Items.h"

#include "tavu/TFrailArray.h"

#include <gtest/gtest.h>

namespace containers_test {
namespace {

TEST(FrailArray, OnlyOwnedEntriesHoldTheirObjects)
{
    int before = CItem::alive;
    P<CItem> weak = item('w');
    {
        TFrailArray<CItem> list;
        list.append(weak.get(), false);
        list.append(item('o').get(), true);
        list.append(weak.get(), false);
        EXPECT_EQ(list.getCount(), 3);
        EXPECT_EQ(CItem::alive, before + 2) << "the owned entry keeps its item";
        EXPECT_EQ(weak->referenceCount(), 1) << "a weak entry takes no reference";
        EXPECT_EQ(list.get(1)->key(), 'o');

        EXPECT_TRUE(list.remove(weak.get()));
        EXPECT_EQ(list.getCount(), 2);
        EXPECT_EQ(list.get(0)->key(), 'o') << "the first entry with the pointer goes, the rest moves down";
        EXPECT_TRUE(list.contains(weak.get()));
        EXPECT_EQ(weak->referenceCount(), 1);
        EXPECT_TRUE(list.remove(list.get(0)));
        EXPECT_EQ(CItem::alive, before + 1) << "removing an owned entry releases it";
        EXPECT_FALSE(list.remove(item('x').get()));

        for (int i = 0; i < 11; ++i) list.append(i % 2 ? weak.get() : item('n').get(), i % 2 == 0);
        EXPECT_EQ(list.getCount(), 12);
        EXPECT_EQ(CItem::alive, before + 1 + 6);
    }
    EXPECT_EQ(CItem::alive, before + 1) << "destruction releases the owned entries only";
    EXPECT_EQ(weak->referenceCount(), 1);
}

} // namespace
} // namespace containers_test

#include "Items.h"

#include "tavu/CInvalidArgError.h"
#include "tavu/CPartitionedBucket.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace containers_test {
namespace {

struct BucketFixture : ::testing::Test {
    const String all;  // the null string: every partition
    CPartitionedBucket bucket;
    P<CItem> a = item('a'), b = item('b'), c = item('c');
};

TEST_F(BucketFixture, AnUnknownNameMakesNoPartition)
{
    EXPECT_EQ(bucket.getCount("never"), 0);
    EXPECT_TRUE(bucket.isEmpty("never"));
    EXPECT_FALSE(bucket.getEnum("never")->hasMoreElements());
    EXPECT_FALSE(bucket.getConstEnum("never")->hasMoreElements());
    EXPECT_FALSE(bucket.contains("never", a.get()));
    EXPECT_FALSE(bucket.remove("never", a.get()));
    bucket.removeAll("never", listEnum({a}).get());
    bucket.trim("never");
    EXPECT_EQ(bucket.getCount(all), 0);
    EXPECT_TRUE(bucket.isEmpty(all));
    EXPECT_FALSE(bucket.getEnum(all)->hasMoreElements());
}

TEST_F(BucketFixture, NamesIgnoreCase)
{
    bucket.add("Codec", a.get());
    bucket.add("codec", b.get());
    EXPECT_EQ(bucket.getCount("CODEC"), 2);
    EXPECT_EQ(drain(*bucket.getEnum("cOdEc")), "ab");
    bucket.addAll("CODEC", listEnum({c}, false).get());
    EXPECT_EQ(drain(*bucket.getConstEnum("codec")), "abc");
}

TEST_F(BucketFixture, AnEmptiedPartitionStaysUntilRemoved)
{
    bucket.add("x", a.get());
    EXPECT_TRUE(bucket.remove("x", a.get()));
    EXPECT_EQ(bucket.getCount("x"), 0);
    EXPECT_TRUE(bucket.isEmpty("x"));
    bucket.add("y", b.get());
    bucket.removePartition("y");
    EXPECT_EQ(bucket.getCount(all), 0);
    bucket.add("y", b.get());
    EXPECT_EQ(bucket.getCount(all), 1);
    bucket.clear("y");
    EXPECT_EQ(bucket.getCount("y"), 0);
}

TEST_F(BucketFixture, TheNullNameReachesEveryPartition)
{
    bucket.add("x", a.get());
    bucket.add("y", a.get());
    bucket.add("y", b.get());
    EXPECT_EQ(bucket.getCount(all), 3);
    EXPECT_EQ(bucket.getEnum(all)->getCount(), 3);
    std::string seen = drain(*bucket.getConstEnum(all));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, "aab");

    EXPECT_TRUE(bucket.remove(all, a.get()));
    EXPECT_EQ(bucket.getCount("x"), 0);
    EXPECT_EQ(drain(*bucket.getEnum("y")), "b");
    EXPECT_EQ(bucket.getCount(all), 1);
    EXPECT_TRUE(bucket.contains(all, b.get()));
    EXPECT_FALSE(bucket.contains(all, a.get()));
    EXPECT_FALSE(bucket.isEmpty(all));
    EXPECT_FALSE(bucket.remove(all, c.get()));

    bucket.remove("y", b.get());
    EXPECT_TRUE(bucket.isEmpty(all)) << "only empty partitions";

    bucket.add("x", a.get());
    bucket.add("x", b.get());
    bucket.add("y", b.get());
    bucket.add("z", c.get());
    bucket.removeAll(all, listEnum({a, b}, false).get());
    EXPECT_EQ(bucket.getCount(all), 1);
    EXPECT_TRUE(bucket.contains("z", c.get()));

    bucket.trim(all);
    bucket.removePartition(all);
    EXPECT_EQ(bucket.getCount(all), 0);
    bucket.add("x", a.get());
    EXPECT_EQ(bucket.getCount(all), 1);
}

TEST_F(BucketFixture, TheEmptyTextIsAnOrdinaryName)
{
    const String emptyText = String::emptyUTF8();
    bucket.add(emptyText, a.get());
    EXPECT_EQ(bucket.getCount(emptyText), 1);
    EXPECT_TRUE(bucket.contains(emptyText, a.get()));
    EXPECT_EQ(bucket.getCount(all), 1);
    bucket.removePartition(emptyText);
    EXPECT_EQ(bucket.getCount(all), 0);
}

TEST_F(BucketFixture, AddingUnderTheNullNameIsRefused)
{
    EXPECT_THROW(bucket.add(all, a.get()), CInvalidArgError);
    EXPECT_THROW(bucket.addAll(all, listEnum({a}).get()), CInvalidArgError);
    EXPECT_EQ(bucket.getCount(all), 0);
    EXPECT_TRUE(bucket.isEmpty(all));
}

} // namespace
} // namespace containers_test

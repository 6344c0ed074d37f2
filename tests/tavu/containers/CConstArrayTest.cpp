#include "Items.h"

#include "tavu/CArray.h"
#include "tavu/CCastError.h"
#include "tavu/CConstArray.h"
#include "tavu/CEndOfEnumError.h"

#include <gtest/gtest.h>

namespace containers_test {
namespace {

std::string constKeys(const IConstArray& array)
{
    std::string text;
    for (std::int32_t i = 0; i < array.size(); ++i) text += keyOf(array.get(i));
    return text;
}

struct ConstArrayFixture : ::testing::Test {
    void TearDown() override
    {
        A = B = C = x = y = z = nullptr;
        EXPECT_EQ(CItem::alive, aliveBefore);
    }
    P<CConstArray> of(std::initializer_list<CItem*> items)
    {
        P<CConstArray> array = makeConstArray(__FILE__, __LINE__);
        for (CItem* it : items) array->append(it);
        return array;
    }
    int aliveBefore = CItem::alive;  // before the items below are made
    P<CItem> A = item('A'), B = item('B'), C = item('C'), x = item('x'), y = item('y'), z = item('z');
};

TEST_F(ConstArrayFixture, GrowsByTen)
{
    P<CConstArray> array = makeConstArray(__FILE__, __LINE__);
    std::vector<std::int32_t> capacities{array->capacity()};
    for (int i = 0; i < 20; ++i) {
        array->append(A.get());
        if (capacities.back() != array->capacity()) capacities.push_back(array->capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::int32_t>{0, 10, 20}));
    EXPECT_EQ(array->getCount(), array->size());
    array->setCount(3);
    array->trim();
    EXPECT_EQ(array->capacity(), 3);
}

TEST_F(ConstArrayFixture, InsertingOtherArraysAndEnumerations)
{
    P<CArray> plainXY = makeArray(__FILE__, __LINE__);
    plainXY->append(x.get());
    plainXY->append(y.get());

    P<CConstArray> first = of({z.get()});
    first->insertArray(0, plainXY.get());
    EXPECT_EQ(constKeys(*first), "xyz");

    P<CConstArray> appended = of({z.get()});
    appended->insertConstArray(-1, of({x.get()}).get());
    EXPECT_EQ(constKeys(*appended), "zx");

    P<CConstArray> middle = of({A.get(), B.get()});
    middle->insertConstArray(1, of({x.get(), y.get()}).get());
    EXPECT_EQ(constKeys(*middle), "AxyB");

    P<CConstArray> self = of({A.get(), B.get()});
    self->insertConstArray(1, self.get());
    EXPECT_EQ(constKeys(*self), "AABB");

    P<CConstArray> before = of({A.get(), B.get()});
    before->insertEnumBefore(C.get(), of({x.get(), y.get()})->getConstEnum().get());
    EXPECT_EQ(constKeys(*before), "ABxy") << "an absent reference appends";
    before->insertArrayBefore(B.get(), plainXY.get());
    before->insertConstArrayBefore(A.get(), of({z.get()}).get());
    EXPECT_EQ(constKeys(*before), "zAxyBxy");
    before->insertEnum(1, listEnum({C}, false).get());
    before->appendEnum(listEnum({C}, true).get());
    EXPECT_EQ(constKeys(*before), "zCAxyBxyC");
}

TEST_F(ConstArrayFixture, RemovingMovingAndSorting)
{
    P<CConstArray> array = of({A.get(), B.get(), A.get(), C.get()});
    EXPECT_TRUE(array->remove(A.get()));
    EXPECT_FALSE(array->remove(x.get()));
    EXPECT_EQ(constKeys(*array), "BAC");
    array->removeEnum(of({C.get(), x.get()})->getConstEnum().get());
    EXPECT_EQ(constKeys(*array), "BA");
    array->moveOrInsert(0, A.get());
    array->moveOrInsert(-1, z.get());
    EXPECT_EQ(constKeys(*array), "ABz");
    array->move(3, 0);
    EXPECT_EQ(constKeys(*array), "BzA");
    EXPECT_EQ(array->indexOfFrom(1, A.get()), 2);
    EXPECT_EQ(array->indexOfFrom(1, B.get()), -1);

    array->insert(1, nullptr);
    array->sort(true);
    EXPECT_EQ(constKeys(*array), ".ABz");
    array->sort(false);
    EXPECT_EQ(constKeys(*array), "zBA.");
    P<CPlain> plain = P<CPlain>::adopt(new CPlain);
    array->append(plain.get());
    EXPECT_THROW(array->sort(true), CCastError);
    array->removeAllElements();
    EXPECT_TRUE(array->isEmpty());
}

TEST_F(ConstArrayFixture, EnumeratorSeesLaterChanges)
{
    P<CConstArray> array = of({A.get(), B.get()});
    P<IConstEnum> e = array->getConstEnum();
    EXPECT_EQ(e->getCount(), 2);
    EXPECT_EQ(keyOf(e->nextConstElement().get()), "A");
    array->append(C.get());
    EXPECT_EQ(drain(*e), "BC");
    EXPECT_THROW(e->nextConstElement(), CEndOfEnumError);
    e->reset();
    EXPECT_EQ(keyOf(e->nextConstElement().get()), "A");
    array = nullptr;
    EXPECT_EQ(drain(*e), "BC") << "the enumerator holds the storage";
}

} // namespace
} // namespace containers_test

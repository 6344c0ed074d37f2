#include "Items.h"

#include "tavu/CArray.h"
#include "tavu/CCastError.h"
#include "tavu/CEndOfEnumError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace containers_test {
namespace {

struct ArrayFixture : ::testing::Test {
    void SetUp() override
    {
        aliveBefore = CItem::alive;
        A = item('A');
        B = item('B');
        C = item('C');
        x = item('x');
        y = item('y');
    }
    void TearDown() override
    {
        A = B = C = x = y = nullptr;
        EXPECT_EQ(CItem::alive, aliveBefore) << "an element was leaked or released twice";
    }
    P<CArray> of(std::initializer_list<CItem*> items)
    {
        P<CArray> array = makeArray(__FILE__, __LINE__);
        for (CItem* it : items) array->append(it);
        return array;
    }
    int aliveBefore = 0;
    P<CItem> A, B, C, x, y;
};

TEST_F(ArrayFixture, GrowsByItsStepNeverByDoubling)
{
    struct Case {
        std::int32_t step;
        std::int32_t appends;
        std::int32_t capacity;
    };
    const Case cases[] = {
        {10, 1, 10}, {10, 10, 10}, {10, 11, 20}, {10, 31, 40}, {0, 11, 20}, {-5, 11, 20}, {3, 7, 9},
    };
    for (const Case& c : cases) {
        P<CArray> array = makeArray(__FILE__, __LINE__, c.step);
        EXPECT_EQ(array->capacity(), 0);
        for (std::int32_t i = 0; i < c.appends; ++i) array->append(A.get());
        EXPECT_EQ(array->capacity(), c.capacity) << "step " << c.step << ", " << c.appends << " appends";
    }
    P<CArray> array = makeArray(__FILE__, __LINE__, 10);
    for (int i = 0; i < 11; ++i) array->append(A.get());
    array->trim();
    EXPECT_EQ(array->capacity(), 11);
    EXPECT_EQ(array->getCount(), 11);
}

TEST_F(ArrayFixture, StorageTakesItsOwnSlotsAcrossGrowth)
{
    TSimpleArray<P<IBase>> storage(1);
    storage.append(P<IBase>(A.get()));
    storage.append(storage[0]);
    storage.insert(0, storage[1]);
    ASSERT_EQ(storage.count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(storage[i].get(), static_cast<IBase*>(A.get())) << i;
    EXPECT_EQ(A->referenceCount(), 4);
}

TEST_F(ArrayFixture, MovePlacesTheElementBeforeTheTarget)
{
    struct Case {
        std::int32_t to;
        std::int32_t from;
        const char* result;
    };
    const Case cases[] = {{2, 0, "BAC"}, {0, 2, "CAB"}, {3, 0, "BCA"}, {1, 1, "ABC"}, {3, 2, "ABC"}, {0, 1, "BAC"}};
    for (const Case& c : cases) {
        P<CArray> array = of({A.get(), B.get(), C.get()});
        array->move(c.to, c.from);
        EXPECT_EQ(keys(*array), c.result) << "move(" << c.to << ", " << c.from << ")";
    }
    P<CArray> array = of({A.get(), B.get(), C.get()});
    array->move(2, 0);
    array->move(3, 0);
    EXPECT_EQ(keys(*array), "ACB");
}

TEST_F(ArrayFixture, InsertPositionsAndReferences)
{
    P<CArray> array = makeArray(__FILE__, __LINE__);
    array->insert(0, A.get());
    array->insert(-1, C.get());
    array->insert(1, B.get());
    EXPECT_EQ(keys(*array), "ABC");
    array->insertBefore(x.get(), y.get());
    EXPECT_EQ(keys(*array), "ABCy") << "an absent reference appends";
    array->insertBefore(B.get(), x.get());
    EXPECT_EQ(keys(*array), "AxBCy");
    array->insert(0, nullptr);
    EXPECT_EQ(keys(*array), ".AxBCy");
    EXPECT_EQ(array->indexOf(nullptr), 0);
}

TEST_F(ArrayFixture, InsertingAnotherArrayOrAnEnumeration)
{
    P<CArray> xy = of({x.get(), y.get()});
    struct Case {
        const char* how;
        std::function<void(IArray&)> insert;
    };
    const Case cases[] = {
        {"array", [&](IArray& a) { a.insertArray(1, xy.get()); }},
        {"enum with count", [&](IArray& a) { a.insertEnum(1, listEnum({x, y}, true).get()); }},
        {"enum without count", [&](IArray& a) { a.insertEnum(1, listEnum({x, y}, false).get()); }},
        {"array enumerator", [&](IArray& a) { a.insertEnum(1, xy->getEnum().get()); }},
        {"before B", [&](IArray& a) { a.insertArrayBefore(B.get(), xy.get()); }},
        {"enum before B", [&](IArray& a) { a.insertEnumBefore(B.get(), listEnum({x, y}, false).get()); }},
    };
    for (const Case& c : cases) {
        P<CArray> array = of({A.get(), B.get()});
        c.insert(*array);
        EXPECT_EQ(keys(*array), "AxyB") << c.how;
    }
    P<CArray> array = of({A.get()});
    array->appendArray(xy.get());
    array->appendEnum(listEnum({B, C}, false).get());
    array->insertArrayBefore(C.get(), xy.get());
    EXPECT_EQ(keys(*array), "AxyBxyC");
}

TEST_F(ArrayFixture, InsertingAnArrayIntoItself)
{
    P<CArray> byArray = of({A.get(), B.get()});
    byArray->insertArray(1, byArray.get());
    EXPECT_EQ(keys(*byArray), "AABB");

    P<CArray> byEnum = of({A.get(), B.get()});
    byEnum->insertEnum(1, byEnum->getEnum().get());
    EXPECT_EQ(keys(*byEnum), "AABB");

    P<CArray> reversed = of({A.get(), B.get()});
    reversed->appendEnum(reversed->getReverseEnum().get());
    EXPECT_EQ(keys(*reversed), "ABBA");
}

TEST_F(ArrayFixture, AFailingEnumerationLeavesTheArrayUnchanged)
{
    // Announces three elements, delivers two, then fails.
    struct CLiar : CListEnum {
        using CListEnum::CListEnum;
        std::int32_t getCount() override { return 3; }
    };
    P<IEnum> liar = P<IEnum>::adopt(new CLiar({x, y}, true));
    P<CArray> array = of({A.get(), B.get()});
    EXPECT_ANY_THROW(array->insertEnum(1, liar.get()));
    EXPECT_EQ(keys(*array), "AB");
}

TEST_F(ArrayFixture, RemovalAndMoveOrInsert)
{
    P<CArray> array = of({A.get(), B.get(), A.get(), C.get()});
    EXPECT_TRUE(array->remove(A.get()));
    EXPECT_EQ(keys(*array), "BAC") << "only the first occurrence goes";
    EXPECT_FALSE(array->remove(x.get()));
    array->removeAt(1);
    EXPECT_EQ(keys(*array), "BC");

    P<CArray> both = of({A.get(), B.get()});
    both->moveOrInsert(-1, A.get());
    EXPECT_EQ(keys(*both), "BA");
    P<CArray> one = of({B.get()});
    one->moveOrInsert(-1, A.get());
    EXPECT_EQ(keys(*one), "BA");

    P<CArray> many = of({x.get(), A.get(), y.get(), x.get(), B.get(), y.get()});
    many->removeArray(of({x.get(), y.get()}).get());
    EXPECT_EQ(keys(*many), "AxBy");
    many->removeEnum(listEnum({A, y}, false).get());
    EXPECT_EQ(keys(*many), "xB");
    many->clear();
    EXPECT_TRUE(many->isEmpty());
    EXPECT_EQ(many->capacity(), 10) << "clear keeps the capacity";
}

TEST_F(ArrayFixture, SetCountAndDestructionRelease)
{
    int before = CItem::alive;
    {
        P<CArray> array = makeArray(__FILE__, __LINE__);
        array->setCount(5);
        EXPECT_EQ(keys(*array), ".....");
        EXPECT_EQ(array->capacity(), 10);
        for (std::int32_t i = 0; i < 5; ++i) array->set(i, item(static_cast<char>('a' + i)).get());
        EXPECT_EQ(CItem::alive, before + 5);
        array->setCount(2);
        EXPECT_EQ(CItem::alive, before + 2) << "the dropped elements are released";
        array->setCount(4);
        EXPECT_EQ(keys(*array), "ab..") << "regrown slots are empty";
        array->set(0, nullptr);
        EXPECT_EQ(CItem::alive, before + 1);
    }
    EXPECT_EQ(CItem::alive, before);
}

TEST_F(ArrayFixture, SortAscendingAndDescending)
{
    P<CArray> array = makeArray(__FILE__, __LINE__);
    array->append(nullptr);
    array->append(B.get());
    array->append(A.get());
    array->sort(true);
    EXPECT_EQ(keys(*array), ".AB");
    array->sort(false);
    EXPECT_EQ(keys(*array), "BA.");

    std::mt19937 random(7);
    std::vector<P<CItem>> items;
    for (int i = 0; i < 200; ++i) items.push_back(item(static_cast<char>('!' + random() % 90)));
    P<CArray> big = makeArray(__FILE__, __LINE__);
    for (auto& it : items) big->append(it.get());
    std::string expected = keys(*big);
    std::sort(expected.begin(), expected.end());
    big->sort(true);
    EXPECT_EQ(keys(*big), expected);
    std::reverse(expected.begin(), expected.end());
    big->sort(false);
    EXPECT_EQ(keys(*big), expected);
}

TEST_F(ArrayFixture, SortFailures)
{
    P<CArray> array = of({B.get(), A.get()});
    P<CPlain> plain = P<CPlain>::adopt(new CPlain);
    array->insert(0, plain.get());
    EXPECT_THROW(array->sort(true), CCastError);
    EXPECT_EQ(array->getCount(), 3);
    for (IBase* e : {static_cast<IBase*>(plain.get()), static_cast<IBase*>(A.get()), static_cast<IBase*>(B.get())})
        EXPECT_TRUE(array->contains(e)) << "a failed sort keeps every element";

    int calls = 0;
    auto counting = [](const P<IBase>*, const P<IBase>*, void* context) {
        ++*static_cast<int*>(context);
        return 0;
    };
    P<CArray> single = of({A.get()});
    single->sortBy(counting, &calls);
    EXPECT_EQ(calls, 0);

    auto byKeyDescending = [](const P<IBase>* a, const P<IBase>* b, void*) {
        return keyOf(b->get())[0] - keyOf(a->get())[0];
    };
    P<CArray> three = of({A.get(), C.get(), B.get()});
    three->sortBy(byKeyDescending, nullptr);
    EXPECT_EQ(keys(*three), "CBA");
}

TEST_F(ArrayFixture, Enumerators)
{
    P<CArray> array = of({A.get(), B.get(), C.get()});
    P<IEnum> reverse = array->getReverseEnum();
    std::string seen;
    while (reverse->hasMoreElements()) {
        EXPECT_EQ(reverse->getCount(), 3);
        seen += keyOf(reverse->nextElement().get());
    }
    EXPECT_EQ(seen, "CBA");
    EXPECT_THROW(reverse->nextElement(), CEndOfEnumError);
    reverse->reset();
    EXPECT_EQ(drain(*reverse), "CBA");
    EXPECT_EQ(drain(*array->getReverseConstEnum()), "CBA");

    P<IConstEnum> forward = array->getConstEnum();
    EXPECT_EQ(keyOf(forward->nextConstElement().get()), "A");
    array->append(x.get());
    EXPECT_EQ(drain(*forward), "BCx") << "later appends are delivered";
    EXPECT_THROW(forward->nextConstElement(), CEndOfEnumError);

    P<CArray> empty = makeArray(__FILE__, __LINE__);
    P<IEnum> late = empty->getEnum();
    EXPECT_FALSE(late->hasMoreElements());
    empty->append(A.get());
    EXPECT_TRUE(late->hasMoreElements());
}

TEST_F(ArrayFixture, AnEnumeratorKeepsTheElementsAlive)
{
    int before = CItem::alive;
    P<IEnum> e;
    {
        P<CArray> array = makeArray(__FILE__, __LINE__);
        array->append(item('q').get());
        e = array->getEnum();
    }
    EXPECT_EQ(CItem::alive, before + 1);
    EXPECT_EQ(keyOf(e->nextElement().get()), "q");
    e = nullptr;
    EXPECT_EQ(CItem::alive, before);
}

} // namespace
} // namespace containers_test

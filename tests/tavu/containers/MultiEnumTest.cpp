#include "Items.h"

#include "tavu/CArray.h"
#include "tavu/CConstMultiEnum.h"
#include "tavu/CEmptyEnum.h"
#include "tavu/CEndOfEnumError.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/CInvalidObjectStateError.h"
#include "tavu/CMultiEnum.h"

#include <gtest/gtest.h>

namespace containers_test {
namespace {

P<CArray> arrayOf(std::initializer_list<P<CItem>> items)
{
    P<CArray> array = makeArray(__FILE__, __LINE__);
    for (const P<CItem>& it : items) array->append(it.get());
    return array;
}

TEST(EmptyEnum, HasNothingBeforeAndAfterReset)
{
    P<IEnum> e = makeEmptyEnum();
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(e->hasMoreElements());
        EXPECT_EQ(e->getCount(), 0);
        EXPECT_THROW(e->nextElement(), CEndOfEnumError);
        EXPECT_THROW(e->nextConstElement(), CEndOfEnumError);
        e->reset();
    }
}

TEST(MultiEnum, ChainsItsSubEnumeratorsSkippingEmptyOnes)
{
    P<CItem> A = item('A'), B = item('B'), C = item('C');
    P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
    multi->addEnum(arrayOf({A, B})->getEnum().get());
    multi->addEnum(arrayOf({})->getEnum().get());
    multi->addEnum(arrayOf({C})->getEnum().get());
    EXPECT_EQ(multi->getCount(), 3);
    std::string seen;
    while (multi->hasMoreElements()) seen += keyOf(multi->nextElement().get());
    EXPECT_EQ(seen, "ABC");
    EXPECT_THROW(multi->nextElement(), CEndOfEnumError);
    multi->reset();
    EXPECT_FALSE(multi->hasMoreElements()) << "sub-enumerators read to their ends are not reset";

    P<CConstMultiEnum> constMulti = P<CConstMultiEnum>::adopt(new CConstMultiEnum);
    constMulti->addEnum(arrayOf({A})->getConstEnum().get());
    constMulti->addEnum(makeEmptyEnum().get());
    constMulti->addEnum(arrayOf({B, C})->getReverseConstEnum().get());
    EXPECT_EQ(constMulti->getCount(), 3);
    EXPECT_EQ(drain(*constMulti), "ACB");
    EXPECT_THROW(constMulti->nextConstElement(), CEndOfEnumError);
}

TEST(MultiEnum, WithoutSubEnumeratorsIsEmpty)
{
    P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
    EXPECT_FALSE(multi->hasMoreElements());
    EXPECT_EQ(multi->getCount(), 0);
    EXPECT_THROW(multi->nextElement(), CEndOfEnumError);
    P<CConstMultiEnum> constMulti = P<CConstMultiEnum>::adopt(new CConstMultiEnum);
    EXPECT_THROW(constMulti->nextConstElement(), CEndOfEnumError);
}

TEST(MultiEnum, AnUnknownCountStaysUnknown)
{
    P<CItem> A = item('A');
    P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
    multi->addEnum(arrayOf({A})->getEnum().get());
    multi->addEnum(listEnum({A}, false).get());
    multi->addEnum(arrayOf({A, A})->getEnum().get());
    EXPECT_EQ(multi->getCount(), -1);
    EXPECT_EQ(drain(*multi), "AAAA");
}

TEST(MultiEnum, NoSubEnumeratorAfterTheFirstRead)
{
    using Operation = void (*)(IConstEnum&);
    const Operation operations[] = {
        [](IConstEnum& e) { e.getCount(); },
        [](IConstEnum& e) { e.hasMoreElements(); },
        [](IConstEnum& e) { e.reset(); },
    };
    for (Operation operation : operations) {
        P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
        multi->addEnum(makeEmptyEnum().get());
        operation(*multi);
        P<IEnum> late = makeEmptyEnum();
        EXPECT_THROW(multi->addEnum(late.get()), CInvalidObjectStateError);
        P<CConstMultiEnum> constMulti = P<CConstMultiEnum>::adopt(new CConstMultiEnum);
        operation(*constMulti);
        EXPECT_THROW(constMulti->addEnum(late.get()), CInvalidObjectStateError);
    }
}

TEST(MultiEnum, ANullSubEnumeratorIsRefused)
{
    P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
    EXPECT_THROW(multi->addEnum(nullptr), CInvalidArgError);
    EXPECT_EQ(multi->getCount(), 0);
    P<CConstMultiEnum> constMulti = P<CConstMultiEnum>::adopt(new CConstMultiEnum);
    EXPECT_THROW(constMulti->addEnum(nullptr), CInvalidArgError);
    EXPECT_FALSE(constMulti->hasMoreElements());
}

TEST(MultiEnum, AResetGoesOnWhereAPartlyReadSubEnumeratorStopped)
{
    P<CItem> A = item('A'), B = item('B'), C = item('C');
    P<IEnum> first = arrayOf({A, B})->getEnum();
    P<CMultiEnum> multi = P<CMultiEnum>::adopt(new CMultiEnum);
    multi->addEnum(first.get());
    multi->addEnum(arrayOf({C})->getEnum().get());
    EXPECT_EQ(keyOf(multi->nextElement().get()), "A");
    multi->reset();
    EXPECT_EQ(drain(*multi), "BC");
}

} // namespace
} // namespace containers_test

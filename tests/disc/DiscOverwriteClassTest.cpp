// How a disc object's type and blank state decide how it is written over.
#include "tests/support/DiscFakes.h"

#include "core/CInterface_Impl.h"
#include "disc/DiscOverwriteClass.h"
#include "orbx/IOptions.h"
#include "options/OptionsFactories.h"

#include <gtest/gtest.h>

using namespace orbx;

namespace {

// Runs a table of fake discs through GetDiscOverwriteClass and GetDiscOverwriteClassOf and expects
// the same class from both, then gives the second one an object that is no disc and a null
// pointer.
struct Row {
    std::int32_t type;
    bool blank;
    OverwriteClass expected;
};

TEST(DiscOverwriteClass, FollowsTheTypeAndForADvdMinusRwItsBlankState)
{
    // Type 7 appears twice because its blank flag decides: blank gives InPlace, written gives
    // Unknown. Type -1, which an unattached disc reports, gives Unknown as well.
    const Row rows[] = {
        {0, false, OverwriteClass::ReadOnly},    {1, true, OverwriteClass::Sequential},
        {2, false, OverwriteClass::Sequential},  {7, true, OverwriteClass::InPlace},
        {7, false, OverwriteClass::Unknown},     {8, false, OverwriteClass::InPlace},
        {-1, false, OverwriteClass::Unknown},
    };
    for (const Row& r : rows) {
        Ref<ICDR> disc = orbxtest::typedDisc({r.type, r.blank, true});
        EXPECT_EQ(GetDiscOverwriteClass(disc.get()), r.expected) << r.type << (r.blank ? " blank" : "");
        EXPECT_EQ(GetDiscOverwriteClassOf(disc.get()), r.expected) << r.type;
    }
}

TEST(DiscOverwriteClass, AnObjectThatIsNoDiscIsReadOnly)
{
    Ref<IOptions> options = Ref<IOptions>::adopt(CreateOptions());
    ASSERT_TRUE(options);
    EXPECT_EQ(GetDiscOverwriteClassOf(options.get()), OverwriteClass::ReadOnly);
    EXPECT_EQ(GetDiscOverwriteClassOf(nullptr), OverwriteClass::ReadOnly);
}

} // namespace

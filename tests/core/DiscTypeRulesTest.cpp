// The internal disc-type rules that the drive and recording code use.
#include "core/DiscType.h"

#include <gtest/gtest.h>

using namespace orbx;

TEST(DiscTypeRules, OverwriteClassOfEveryType)
{
    struct { std::int32_t type; OverwriteClass plain; OverwriteClass inPlace; } cases[] = {
        {0, OverwriteClass::ReadOnly, OverwriteClass::ReadOnly},
        {13, OverwriteClass::ReadOnly, OverwriteClass::ReadOnly},
        {1, OverwriteClass::Sequential, OverwriteClass::Sequential},
        {18, OverwriteClass::Sequential, OverwriteClass::Sequential},
        {4, OverwriteClass::InPlace, OverwriteClass::InPlace},
        {19, OverwriteClass::InPlace, OverwriteClass::InPlace},
        {7, OverwriteClass::Unknown, OverwriteClass::InPlace},
        {12, OverwriteClass::Unknown, OverwriteClass::Unknown},
        {15, OverwriteClass::Unknown, OverwriteClass::Unknown},
        {-1, OverwriteClass::Unknown, OverwriteClass::Unknown},
        {25, OverwriteClass::Unknown, OverwriteClass::Unknown},
    };
    for (auto& c : cases) {
        EXPECT_EQ(GetDiscTypeOverwriteClass(c.type, false), c.plain) << c.type;
        EXPECT_EQ(GetDiscTypeOverwriteClass(c.type, true), c.inPlace) << c.type;
    }
}

TEST(DiscTypeRules, ReadOnlyAndRewritableSets)
{
    for (int t = -1; t <= 20; ++t) {
        bool readOnly = t == 0 || t == 3 || t == 13 || t == 17;
        bool rewritable = t == 2 || t == 4 || t == 7 || t == 8 || t == 10 || t == 16;
        EXPECT_EQ(IsDiscTypeReadOnly(t), readOnly) << t;
        EXPECT_EQ(IsRewritableDiscType(t), rewritable) << t;
    }
}

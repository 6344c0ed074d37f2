// The property set: typed lookups by name without regard to case, replacement in place,
// and the references it holds on interface values.
#include "core/CProperties_Impl.h"
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orbx;

namespace {

class Properties : public ::testing::Test {
protected:
    // The narrow-name getters go through the manager's strings.
    void SetUp() override { ASSERT_TRUE(ORBX_CreateManager(1, reinterpret_cast<void**>(&manager))); }
    void TearDown() override
    {
        props.reset();
        manager->Release();
        ORBX_Cleanup();
    }

    IString* name(const char* text) { return manager->CreateString(text, -1); }

    IManager* manager = nullptr;
    Ref<IProperties> props = Ref<IProperties>::adopt(new CProperties_Impl);
};

TEST_F(Properties, EmptySet)
{
    EXPECT_EQ(props->GetPropertyCount(), 0);
    EXPECT_FALSE(props->Has("x"));
    EXPECT_EQ(props->GetPropertyName(0), nullptr);
    EXPECT_EQ(props->GetPropertyType(-1), 0);
    EXPECT_EQ(props->GetPropertyValue(3), 0u);
}

TEST_F(Properties, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    props->SetProperty("Bytes", 7, 1);
    std::int32_t v = 0;
    EXPECT_TRUE(props->GetIntA("BYTES", &v));
    EXPECT_EQ(v, 7);
    props->SetProperty("bYTES", 9, 2);
    EXPECT_EQ(props->GetPropertyCount(), 1) << "replaced in place";
    Ref<IString> first = Ref<IString>::adopt(props->GetPropertyName(0));
    EXPECT_STREQ(first->GetA(), "Bytes");
    EXPECT_EQ(props->GetPropertyType(0), 2);
}

TEST_F(Properties, EachGetterAnswersOnlyItsOwnType)
{
    float f = 2.5f;
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    props->SetProperty("i", 1, 1);
    props->SetProperty("u", 2, 2);
    props->SetFloat("f", bits);
    std::int32_t i = -1;
    std::uint32_t u = 99;
    float g = 0;
    EXPECT_FALSE(props->GetIntA("u", &i));
    EXPECT_EQ(i, -1) << "untouched on failure";
    EXPECT_FALSE(props->GetUIntA("i", &u));
    EXPECT_TRUE(props->GetUIntA("u", &u));
    EXPECT_EQ(u, 2u);
    EXPECT_TRUE(props->GetFloatA("F", &g));
    EXPECT_EQ(g, 2.5f);
    IInterface* p = nullptr;
    EXPECT_FALSE(props->GetInterfaceA("i", &p));
    Ref<IString> n = Ref<IString>::adopt(name("i"));
    EXPECT_TRUE(props->GetInt(n.get(), &i));
    EXPECT_EQ(i, 1);
}

TEST_F(Properties, InterfaceValuesHoldOneReference)
{
    IString* a = name("a");
    IString* b = name("b");
    props->SetProperty("v", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a)), 4);
    EXPECT_EQ(a->AddRef(), 3);
    a->Release();
    EXPECT_EQ(props->GetPropertyValue(0), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a)));
    EXPECT_EQ(a->AddRef(), 3) << "reading the raw value adds no reference";
    a->Release();

    props->SetProperty("v", static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(b)), 4);
    EXPECT_EQ(a->Release(), 0) << "the replaced value was released exactly once";
    IInterface* got = nullptr;
    EXPECT_TRUE(props->GetInterfaceA("V", &got));
    EXPECT_EQ(got, b);
    got->Release();
    props.reset();
    EXPECT_EQ(b->Release(), 0) << "destroying the set released the last value";
}

TEST_F(Properties, ReplacingAValueByItselfKeepsItAlive)
{
    IString* a = name("a");
    auto raw = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(a));
    props->SetProperty("v", raw, 4);
    a->Release();
    props->SetProperty("v", raw, 4);
    IInterface* got = nullptr;
    ASSERT_TRUE(props->GetInterfaceA("v", &got));
    EXPECT_STREQ(static_cast<IString*>(got)->GetA(), "a");
    got->Release();
}

TEST(PropertiesWithoutManager, NarrowGettersFindNothingButHasWorks)
{
    ORBX_Cleanup();
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_CreateProperties());
    props->SetProperty("n", 5, 1);
    std::int32_t v = 0;
    EXPECT_FALSE(props->GetIntA("n", &v));
    EXPECT_TRUE(props->Has("N"));
}

} // namespace

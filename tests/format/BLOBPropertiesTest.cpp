// Named blob sets: code-unit order of exact names, data replaced in place, shared objects
// after PutAll, the live enumerator, and sizes the set refuses.
#include "FormatTestSupport.h"

#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "format/CBLOBProperties_Impl.h"
#include "format/CBLOBProperty_Impl.h"
#include "orbx/FormatExports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orbx;
using formattest::str;
using formattest::take;

namespace {

class BlobSet : public ::testing::Test {
protected:
    ~BlobSet() override { set->Release(); }

    std::string valueOf(IBLOBProperties* s, const char* name)
    {
        const void* data = nullptr;
        std::uint64_t size = 99;
        if (!s->GetValue(str(name).get(), &data, &size))
            return "<absent>";
        return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    bool put(IBLOBProperties* s, const char* name, const std::string& bytes)
    {
        return s->SetValue(str(name).get(), bytes.data(), bytes.size());
    }
    std::vector<std::string> names(IBLOBProperties* s)
    {
        std::vector<std::string> out;
        Ref<IEnum> e = Ref<IEnum>::adopt(s->EnumProperties());
        while (e && e->HasMore()) {
            Ref<IBLOBProperty> p = Ref<IBLOBProperty>::adopt(static_cast<IBLOBProperty*>(e->Next(iid::BLOBProperty)));
            out.push_back(p ? take(p->GetName()) : "<null>");
        }
        return out;
    }

    IBLOBProperties* set = ORBX_CreateBLOBProperties();
};

TEST_F(BlobSet, EntriesEnumerateInCodeUnitOrderOfExactNames)
{
    for (const char* name : {"abc", "a", "B", "ab", "A"})
        ASSERT_TRUE(put(set, name, name));
    EXPECT_EQ(names(set), (std::vector<std::string>{"A", "B", "a", "ab", "abc"}));
    EXPECT_EQ(valueOf(set, "A"), "A");
    EXPECT_EQ(valueOf(set, "a"), "a");
    // Beyond the ASCII range the order is still that of unsigned 16-bit units.
    ASSERT_TRUE(set->SetValue(formattest::wstr(L"\u00e9").get(), "e", 1));
    ASSERT_TRUE(set->SetValue(formattest::wstr(L"\uff21").get(), "f", 1));
    std::vector<std::string> all = names(set);
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[4], "abc");
}

TEST_F(BlobSet, ASecondSetValueReplacesTheDataInsideTheSameProperty)
{
    ASSERT_TRUE(put(set, "data", "first"));
    Ref<IBLOBProperty> earlier = Ref<IBLOBProperty>::adopt(set->FindProperty(str("data").get()));
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(put(set, "data", "second!"));
    EXPECT_EQ(names(set).size(), 1u);
    EXPECT_EQ(std::string(static_cast<const char*>(earlier->GetData()), earlier->GetSize()), "second!");
    Ref<IBLOBProperty> now = Ref<IBLOBProperty>::adopt(set->FindProperty(str("data").get()));
    EXPECT_EQ(now.get(), earlier.get());
    // GetValue hands out the entry's own block, not a copy.
    const void* data = nullptr;
    ASSERT_TRUE(set->GetValue(str("data").get(), &data, nullptr));
    EXPECT_EQ(data, earlier->GetData());
}

TEST_F(BlobSet, AnEmptyValueIsStoredAndAbsentNamesAnswerFalseWithOutputsUntouched)
{
    ASSERT_TRUE(set->SetValue(str("empty").get(), nullptr, 0));
    std::uint64_t size = 5;
    EXPECT_TRUE(set->GetValue(str("empty").get(), nullptr, &size));
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(set->IsAbsent(str("empty").get()));

    const void* data = &size;
    size = 5;
    EXPECT_FALSE(set->GetValue(str("Empty").get(), &data, &size));
    EXPECT_EQ(data, &size);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(set->FindProperty(str("none").get()), nullptr);
    EXPECT_TRUE(set->IsAbsent(str("none").get()));
    EXPECT_FALSE(set->RemoveProperty(str("none").get()));
    EXPECT_EQ(names(set), (std::vector<std::string>{"empty"}));

    EXPECT_TRUE(set->RemoveProperty(str("empty").get()));
    EXPECT_TRUE(set->IsAbsent(str("empty").get()));
    set->Clear();
    EXPECT_TRUE(names(set).empty());
}

TEST_F(BlobSet, PutAllSharesThePropertyObjectsAndReplacesEntriesOfTheSameName)
{
    IBLOBProperties* other = ORBX_CreateBLOBProperties();
    ASSERT_TRUE(put(set, "shared", "mine"));
    ASSERT_TRUE(put(set, "own", "kept"));
    ASSERT_TRUE(put(other, "shared", "theirs"));
    ASSERT_TRUE(put(other, "extra", "x"));
    set->PutAll(other);
    EXPECT_EQ(names(set), (std::vector<std::string>{"extra", "own", "shared"}));
    EXPECT_EQ(valueOf(set, "shared"), "theirs");

    Ref<IBLOBProperty> mine = Ref<IBLOBProperty>::adopt(set->FindProperty(str("shared").get()));
    Ref<IBLOBProperty> theirs = Ref<IBLOBProperty>::adopt(other->FindProperty(str("shared").get()));
    EXPECT_EQ(mine.get(), theirs.get());
    ASSERT_TRUE(mine->SetData("changed", 7));
    EXPECT_EQ(valueOf(other, "shared"), "changed");
    ASSERT_TRUE(put(other, "extra", "y"));
    EXPECT_EQ(valueOf(set, "extra"), "y");
    other->Release();
    EXPECT_EQ(valueOf(set, "extra"), "y");
}

TEST_F(BlobSet, PutPropertyReplacesTheObjectAndDropsTheSetsReferenceOnTheOldOne)
{
    ASSERT_TRUE(put(set, "p", "old"));
    Ref<IBLOBProperty> old = Ref<IBLOBProperty>::adopt(set->FindProperty(str("p").get()));
    Ref<IBLOBProperty> fresh = Ref<IBLOBProperty>::adopt(new CBLOBProperty_Impl(str("p").get(), "new", 3));
    set->PutProperty(fresh.get());
    EXPECT_EQ(old->AddRef(), 2);  // the test's reference and this one: the set's is gone
    old->Release();
    EXPECT_EQ(fresh->AddRef(), 3);
    fresh->Release();
    EXPECT_EQ(valueOf(set, "p"), "new");
    EXPECT_EQ(names(set).size(), 1u);
}

TEST_F(BlobSet, TheEnumeratorRunsOverTheLiveSetAndHoldsIt)
{
    ASSERT_TRUE(put(set, "one", "1"));
    ASSERT_TRUE(put(set, "two", "2"));
    Ref<IEnum> e = Ref<IEnum>::adopt(set->EnumProperties());
    EXPECT_EQ(set->AddRef(), 3);  // the fixture's, the enumerator's and this one
    set->Release();
    EXPECT_EQ(e->GetCount(), 2);
    EXPECT_EQ(e->Next(iid::String), nullptr);  // a property is no string, and the walk moves on
    Ref<IBLOBProperty> second = Ref<IBLOBProperty>::adopt(static_cast<IBLOBProperty*>(e->Next(iid::BLOBProperty)));
    ASSERT_TRUE(second);
    EXPECT_EQ(take(second->GetName()), "two");
    EXPECT_FALSE(e->HasMore());
}

TEST_F(BlobSet, SizesOf4GiBOrMoreAreRefusedAndTheEntryStaysAsItWas)
{
    ASSERT_TRUE(put(set, "big", "small"));
    Ref<IBLOBProperty> p = Ref<IBLOBProperty>::adopt(set->FindProperty(str("big").get()));
    const char byte = 'x';
    for (std::uint64_t size : {0x100000000ull, 0x100000005ull, ~0ull}) {
        EXPECT_FALSE(set->SetValue(str("big").get(), &byte, size)) << size;
        EXPECT_FALSE(p->SetData(&byte, size)) << size;
        EXPECT_FALSE(set->SetValue(str("new").get(), &byte, size)) << size;
    }
    EXPECT_EQ(valueOf(set, "big"), "small");
    EXPECT_TRUE(set->IsAbsent(str("new").get()));
    // Bytes missing for a size above 0 are refused alike.
    EXPECT_FALSE(p->SetData(nullptr, 3));
    EXPECT_EQ(valueOf(set, "big"), "small");
    // The data may come from the property's own block.
    ASSERT_TRUE(p->SetData(static_cast<const char*>(p->GetData()) + 1, 3));
    EXPECT_EQ(valueOf(set, "big"), "mal");
}

TEST_F(BlobSet, WideNameFormsGoThroughTheLibrarysManager)
{
    EXPECT_TRUE(set->SetValue(L"wide", "w", 1));
    EXPECT_FALSE(set->IsAbsent(L"wide"));
    Ref<IBLOBProperty> p = Ref<IBLOBProperty>::adopt(set->FindProperty(L"wide"));
    ASSERT_TRUE(p);
    EXPECT_EQ(std::wstring(p->GetNameW()), L"wide");
    std::uint64_t size = 0;
    EXPECT_TRUE(set->GetValue(L"wide", nullptr, &size));
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(valueOf(set, "wide"), "w");
    EXPECT_TRUE(set->RemoveProperty(L"wide"));
    EXPECT_TRUE(set->IsAbsent(L"wide"));
    EXPECT_FALSE(set->SetValue(static_cast<const wchar_t*>(nullptr), "w", 1));
}

TEST(BlobProperty, QueryInterfaceNumbers)
{
    IBLOBProperties* set = ORBX_CreateBLOBProperties();
    Ref<IBLOBProperty> p = Ref<IBLOBProperty>::adopt(new CBLOBProperty_Impl(str("n").get(), "d", 1));
    struct Case {
        IInterface* object;
        std::int32_t number;
        bool answers;
    };
    const Case cases[] = {{set, 0, true}, {set, 127, true}, {set, 126, false},
                          {p.get(), 0, true}, {p.get(), 126, true}, {p.get(), 127, false}};
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.object->QueryInterface(c.number, &out), c.answers);
        EXPECT_EQ(out, c.answers ? static_cast<void*>(c.object) : nullptr);
        if (c.answers)
            c.object->Release();
    }
    EXPECT_EQ(set->Release(), 0);
}

} // namespace

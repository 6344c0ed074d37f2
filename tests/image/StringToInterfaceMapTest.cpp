// The string-to-interface map: keys by their texts in unsigned 16-bit unit order, values
// replaced under a kept key, and what Get answers.
#include "ImageTestSupport.h"

#include "SlotCall.h"

#include "image/CStringToInterfaceMap_Impl.h"

#include <gtest/gtest.h>

using namespace orbx;
using namespace imagetest;

namespace {

// A value that counts its references and answers only 0 and 12.
class Value final : public IInterface {
public:
    std::int32_t AddRef() override { return ++count; }
    // Counts only and never deletes: the tests keep their values on the stack and read the count
    // after the map has gone.
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 12 ? this : nullptr;
        // A successful query adds a reference that the caller must give back; a refused one
        // changes no count.
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    // Starts at 1 for the test's own hold, so anything above that is held by the map or was handed
    // out by it.
    std::int32_t count = 1;
};

Ref<IString> key(const wchar_t* text) { return Ref<IString>::adopt(manager()->CreateStringW(text, -1)); }

TEST(StringToInterfaceMap, KeysAreTextsInUnsignedUnitOrder)
{
    auto map = Ref<CStringToInterfaceMap_Impl>::adopt(new CStringToInterfaceMap_Impl);
    Value v;
    for (const wchar_t* k : {L"a", L"ab", L"A", L"B", L"\u00e9", L"\uff21", L"a\u00e9"})
        map->Set(key(k).get(), &v);
    EXPECT_EQ(map->GetKeyTexts(),
              (std::vector<std::u16string>{u"A", u"B", u"a", u"ab", u"a\u00e9", u"\u00e9", u"\uff21"}));
    // One reference of the test's and one for each of the seven keys.
    EXPECT_EQ(v.count, 8);
}

TEST(StringToInterfaceMap, ASecondSetKeepsTheFirstKeyAndTheSecondValue)
{
    Value first, second;
    Ref<IString> k1 = key(L"A"), k2 = key(L"A");
    {
        auto map = Ref<CStringToInterfaceMap_Impl>::adopt(new CStringToInterfaceMap_Impl);
        map->Set(k1.get(), &first);
        map->Set(k2.get(), &second);
        // Replacing the value released the first one, which is back to the test's own reference.
        EXPECT_EQ(first.count, 1);
        EXPECT_EQ(second.count, 2);
        EXPECT_EQ(map->GetKeyTexts(), (std::vector<std::u16string>{u"A"}));
        Ref<IInterface> got = Ref<IInterface>::adopt(map->Get(k1.get(), 0));
        EXPECT_EQ(got.get(), &second);
        // The map holds the first key object, not the second.
        EXPECT_EQ(k1->AddRef(), 3);
        k1->Release();
        // Ours and the one just taken: the map used the second key only to find the entry.
        EXPECT_EQ(k2->AddRef(), 2);
        k2->Release();
    }
    // Everything is let go with the map.
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(k1->AddRef(), 2);
    k1->Release();
}

TEST(StringToInterfaceMap, GetAnswersOnlyAValueThatAnswersTheNumber)
{
    auto map = Ref<CStringToInterfaceMap_Impl>::adopt(new CStringToInterfaceMap_Impl);
    Value v;
    map->Set(key(L"file").get(), &v);
    // A null value is stored under its key, which the key list shows, although Get answers null
    // for it just as for an absent key.
    map->Set(key(L"none").get(), nullptr);
    EXPECT_EQ(map->GetKeyTexts(), (std::vector<std::u16string>{u"file", u"none"}));
    EXPECT_EQ(map->Get(key(L"none").get(), 0), nullptr);
    EXPECT_EQ(map->Get(key(L"absent").get(), 0), nullptr);
    EXPECT_EQ(map->Get(key(L"FILE").get(), 0), nullptr);
    EXPECT_EQ(map->Get(key(L"file").get(), 41), nullptr);
    // The three failed lookups and the refused number 41 left no reference behind: one is ours,
    // one the map's.
    EXPECT_EQ(v.count, 2);
    IInterface* got = map->Get(key(L"file").get(), 12);
    EXPECT_EQ(got, &v);
    EXPECT_EQ(v.count, 3);
    got->Release();
    void* self = nullptr;
    ASSERT_TRUE(map->QueryInterface(41, &self));
    static_cast<IInterface*>(self)->Release();
    // The map answers 41 for itself; 12 is a number of the value it holds, not of the map.
    EXPECT_FALSE(map->QueryInterface(12, &self));
}

// A host calls Set and Get by their slots 3 and 4 and releases through slot 1.
TEST(StringToInterfaceMap, SlotsInTheirDocumentedOrder)
{
    // A bare pointer, because the slot call below makes the last release; a Ref would release the
    // map a second time.
    IStringToInterfaceMap* map = new CStringToInterfaceMap_Impl;
    Value v;
    Ref<IString> k = key(L"k");
    // The cast matters: callSlot takes its parameter types from the arguments, so the value must
    // arrive as the interface pointer that Set expects.
    callSlot<void>(map, 3, k.get(), static_cast<IInterface*>(&v));
    auto* got = callSlot<IInterface*>(map, 4, k.get(), std::int32_t(0));
    EXPECT_EQ(got, &v);
    got->Release();
    // Zero means that the map has gone, and with it its reference to the value.
    EXPECT_EQ(callSlot<std::int32_t>(map, 1), 0);
    EXPECT_EQ(v.count, 1);
}

} // namespace

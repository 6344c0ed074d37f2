// Slots of the public interfaces called by index through the raw vtable, as a host built
// by another compiler calls them: a reordered method fails here.
#include "OrbxDll.h"

#include <cstring>

using orbxtest::callSlot;
using orbxtest::OrbxDll;
using orbxtest::releaseSlot;
using orbxtest::takeNarrow;

namespace {

// Gives each test a manager made by the library's exported function. TearDown runs before the
// members are destroyed, so the manager is released while dll still exists.
class VtableSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.loaded());
        ASSERT_TRUE(dll.call<bool>("ORBX_CreateManager", std::int32_t(1), &manager));
    }
    void TearDown() override
    {
        // googletest runs TearDown even after a failed assertion in SetUp, so manager can still be
        // null here.
        if (manager)
            releaseSlot(manager);
    }

    OrbxDll dll;
    void* manager = nullptr;
};

TEST_F(VtableSlots, InterfaceRoot)
{
    void* props = dll.call<void*>("ORBX_CreateProperties");
    ASSERT_NE(props, nullptr);
    // The object starts with one reference, held by this test: AddRef makes it 2, the successful
    // query 3, the refused one leaves it at 3, and the three releases count down 2, 1, 0.
    EXPECT_EQ(callSlot<std::int32_t>(props, 0), 2);  // AddRef
    void* same = nullptr;
    EXPECT_TRUE(callSlot<bool>(props, 2, std::int32_t(11), &same));  // QueryInterface
    EXPECT_EQ(same, props);
    // Starts non-null so that the null check below proves the refused query wrote to the pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(callSlot<bool>(props, 2, std::int32_t(10), &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(callSlot<std::int32_t>(props, 1), 2);  // Release
    EXPECT_EQ(callSlot<std::int32_t>(props, 1), 1);
    EXPECT_EQ(callSlot<std::int32_t>(props, 1), 0);
}

TEST_F(VtableSlots, Properties)
{
    void* props = dll.call<void*>("ORBX_CreateProperties");
    ASSERT_NE(props, nullptr);
    callSlot<void>(props, 16, "Bytes", std::uint32_t(7), std::int32_t(1));  // SetProperty
    float f = 2.5f;
    // The slot is given the float as its raw 32-bit pattern, 0x40200000 for 2.5, and the entry
    // read below must hold the same bits.
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    callSlot<void>(props, 17, "Ratio", bits);  // SetFloat
    EXPECT_EQ(callSlot<std::int32_t>(props, 12), 2);  // GetPropertyCount
    // Entries are indexed in the order they were set, so Bytes is 0 and Ratio is 1; 3 is the type
    // SetFloat stores.
    EXPECT_EQ(callSlot<std::int32_t>(props, 13, std::int32_t(1)), 3);  // GetPropertyType
    EXPECT_EQ(callSlot<std::uint32_t>(props, 14, std::int32_t(0)), 7u);  // GetPropertyValue
    EXPECT_EQ(takeNarrow(callSlot<void*>(props, 15, std::int32_t(0))), "Bytes");  // GetPropertyName
    std::int32_t i = 0;
    // Lookups ignore case: the entry was set as Bytes and is still listed under that spelling.
    EXPECT_TRUE(callSlot<bool>(props, 7, "BYTES", &i));  // GetIntA
    EXPECT_EQ(i, 7);
    float g = 0;
    EXPECT_TRUE(callSlot<bool>(props, 5, "ratio", &g));  // GetFloatA
    EXPECT_EQ(g, 2.5f);
    EXPECT_TRUE(callSlot<bool>(props, 11, "bytes"));  // Has
    // Slots 19 and 20 follow the destructor at 18 and are one operation.
    struct Entry { void* name; std::int32_t type; std::uint32_t value; };
    auto* e19 = callSlot<Entry*>(props, 19, "ratio");
    auto* e20 = callSlot<Entry*>(props, 20, "RATIO");
    ASSERT_NE(e19, nullptr);
    EXPECT_EQ(e19, e20);
    EXPECT_EQ(e19->type, 3);
    EXPECT_EQ(e19->value, bits);
    EXPECT_EQ(callSlot<Entry*>(props, 19, "missing"), nullptr);
    releaseSlot(props);
}

TEST_F(VtableSlots, String)
{
    void* s = callSlot<void*>(manager, 26, "abc", std::int32_t(-1));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(callSlot<std::uint32_t>(s, 3), 3u);
    EXPECT_STREQ(callSlot<const char*>(s, 4), "abc");
    EXPECT_STREQ(callSlot<const wchar_t*>(s, 5), L"abc");
    releaseSlot(s);
}

TEST_F(VtableSlots, Manager)
{
    EXPECT_EQ(callSlot<std::int32_t>(manager, 11, std::int32_t(-100)), 1);  // GetMessageClass
    EXPECT_TRUE(callSlot<bool>(manager, 8, std::int32_t(-1)));              // IsErrorCode
    EXPECT_TRUE(callSlot<bool>(manager, 9, std::int32_t(37)));              // IsStatusCode
    EXPECT_EQ(takeNarrow(callSlot<void*>(manager, 7, std::int32_t(-120))), "Memory allocation failed");
    EXPECT_EQ(callSlot<std::int32_t>(manager, 18), 0);                      // GetDriveCount
    EXPECT_EQ(callSlot<std::uint8_t>(manager, 75, std::uint8_t(1)), 1);     // SetExtendedDriveSearch
    EXPECT_EQ(callSlot<std::uint8_t>(manager, 76), 1);
    EXPECT_EQ(callSlot<std::int32_t>(manager, 79, std::int32_t(42)), 42);   // SetIntOption
    EXPECT_EQ(callSlot<std::int32_t>(manager, 80), 42);
    // An i686 member function removes its own stack arguments, so all four must be passed even
    // though the result is just 0.
    EXPECT_EQ(callSlot<std::int32_t>(manager, 51, 1u, 2u, 3u, 4u), 0);      // Reserved51
    void* s = callSlot<void*>(manager, 41, "\xC3\xA9", std::int32_t(-1));   // CreateStringUTF8
    // The two UTF-8 bytes encode one character, so the length is 1 and not 2.
    EXPECT_EQ(callSlot<std::uint32_t>(s, 3), 1u);
    releaseSlot(s);
    void* path = callSlot<void*>(manager, 26, "C:\\a b.txt", std::int32_t(-1));
    EXPECT_EQ(takeNarrow(callSlot<void*>(manager, 60, path)), "file:///C:/a%20b.txt");  // PathToFileUrl
    releaseSlot(path);
}

TEST_F(VtableSlots, ManagerSidesByNumber)
{
    // Both numbers in a row must answer with the same pointer. Each successful query adds a
    // reference, so a and b are released separately even though they are equal.
    struct { std::int32_t number; std::int32_t sameAs; } sides[] = {{47, 45}, {48, 46}, {91, 94}, {151, 152}, {0, 1}};
    for (auto& side : sides) {
        void* a = nullptr;
        void* b = nullptr;
        ASSERT_TRUE(callSlot<bool>(manager, 2, side.number, &a)) << side.number;
        ASSERT_TRUE(callSlot<bool>(manager, 2, side.sameAs, &b)) << side.sameAs;
        EXPECT_EQ(a, b) << side.number;
        releaseSlot(a);
        releaseSlot(b);
    }
    void* sd = nullptr;
    ASSERT_TRUE(callSlot<bool>(manager, 2, std::int32_t(19), &sd));
    // This interface has an address of its own, so the slot numbers below index its table and not
    // the manager's.
    EXPECT_NE(sd, manager);
    // IStatusDevice: slots 3 and 4 are the class filters, 5 the filter test of an id.
    callSlot<void>(sd, 3, std::int32_t(1), std::uint8_t(1));
    EXPECT_EQ(callSlot<std::uint8_t>(sd, 4, std::int32_t(1)), 1);
    // With class 1 switched on, id 42 passes the filter while -19 does not.
    EXPECT_TRUE(callSlot<bool>(sd, 5, std::int32_t(42)));
    EXPECT_FALSE(callSlot<bool>(sd, 5, std::int32_t(-19)));
    releaseSlot(sd);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_FALSE(callSlot<bool>(manager, 2, std::int32_t(2), &none));
    EXPECT_EQ(none, nullptr);
}

} // namespace

// orbx.dll as a host sees the blob sets: the export by name and slots called by index
// through the raw vtable, as a host built by another compiler calls them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

template <class F> F exported(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(FormatDll, BlobSetSlotsAsAHostCallsThem)
{
    HMODULE dll = LoadLibraryW(L"orbx.dll");
    ASSERT_NE(dll, nullptr);
    auto createManager = exported<bool (*)(std::int32_t, void**)>(dll, "ORBX_CreateManager");
    auto createBlobs = exported<void* (*)()>(dll, "ORBX_CreateBLOBProperties");
    auto cleanup = exported<void (*)()>(dll, "ORBX_Cleanup");
    ASSERT_TRUE(createManager && createBlobs && cleanup);
    void* manager = nullptr;
    ASSERT_TRUE(createManager(1, &manager));

    void* set = createBlobs();
    ASSERT_NE(set, nullptr);
    void* same = nullptr;
    ASSERT_TRUE(callSlot<bool>(set, 2, std::int32_t(127), &same));  // QueryInterface
    EXPECT_EQ(same, set);
    callSlot<std::int32_t>(same, 1);

    void* name = callSlot<void*>(manager, 26, "data", std::int32_t(-1));  // CreateString
    ASSERT_NE(name, nullptr);
    const char bytes[] = "\x01\x02\x03\x04\x05";
    callSlot<bool>(set, 5, name, static_cast<const void*>(bytes), std::uint64_t(5));  // SetValue
    void* property = callSlot<void*>(set, 8, name);  // FindProperty
    ASSERT_NE(property, nullptr);
    const void* data = callSlot<const void*>(property, 5);  // GetData
    EXPECT_EQ(callSlot<std::uint64_t>(property, 6), 5u);   // GetSize
    EXPECT_EQ(std::memcmp(data, bytes, 5), 0);
    EXPECT_EQ(callSlot<void*>(set, 8, name), property);  // a reference more on the same entry
    callSlot<std::int32_t>(property, 1);
    callSlot<std::int32_t>(property, 1);

    callSlot<std::int32_t>(name, 1);
    EXPECT_EQ(callSlot<std::int32_t>(set, 1), 0);
    callSlot<std::int32_t>(manager, 1);
    cleanup();
    FreeLibrary(dll);
}

} // namespace

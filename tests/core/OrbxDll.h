#pragma once
// orbx.dll as a host sees it: loaded with LoadLibraryW, every export looked up by name, and
// slots called by index through the raw vtable.
#include "orbx/IInterface.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace orbxtest {

class OrbxDll {
public:
    OrbxDll() : module_(LoadLibraryW(L"orbx.dll")) {}
    OrbxDll(const OrbxDll&) = delete;
    OrbxDll& operator=(const OrbxDll&) = delete;
    ~OrbxDll()
    {
        if (!module_)
            return;
        if (auto cleanup = get<void (*)()>("ORBX_Cleanup"))
            cleanup();
        FreeLibrary(module_);
    }

    bool loaded() const { return module_ != nullptr; }

    template <class F> F get(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    // Calls an export by name with the given signature.
    template <class R, class... A> R call(const char* name, A... args) const
    {
        auto f = get<R (*)(A...)>(name);
        EXPECT_NE(f, nullptr) << name;
        return f ? f(args...) : R();
    }

private:
    HMODULE module_;
};

// Slot `slot` of the object's table, called as an i686 member function.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

inline std::int32_t releaseSlot(const void* object)
{
    return callSlot<std::int32_t>(object, 1);
}

// The narrow form of an IString through its slot 4, and the string released.
inline std::string takeNarrow(void* s)
{
    if (!s)
        return "<null>";
    std::string text = callSlot<const char*>(s, 4);
    releaseSlot(s);
    return text;
}

} // namespace orbxtest

#pragma once
// Slots of an object's table called by index, as a host built by another compiler calls
// them: i686 member functions through the raw vtable.
#include <cstdint>

namespace imagetest {

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

} // namespace imagetest

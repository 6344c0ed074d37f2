#pragma once
#include <cstdint>
#include <initializer_list>

namespace tavu {

// The elements that end a view given with count -1. Other element types (String) declare
// their own overload beside their class, found by argument-dependent lookup.
inline bool arrayViewEnd(char c) { return c == 0; }
inline bool arrayViewEnd(wchar_t c) { return c == 0; }
inline bool arrayViewEnd(std::uint32_t c) { return c == 0; }
inline bool arrayViewEnd(const char* p) { return p == nullptr; }
inline bool arrayViewEnd(const wchar_t* p) { return p == nullptr; }

// A read-only view of caller-owned elements. A count of -1 means that the elements end at the
// first zero (or null) element; the first call of size() measures it and keeps the result, so
// a view shared between threads must be given with its count.
template <class T> struct ArrayView {
    const T* items = nullptr;
    mutable std::int32_t count = 0;

    ArrayView() = default;
    ArrayView(const T* first, std::int32_t n) : items(first), count(first ? n : 0) {}
    template <std::size_t N> ArrayView(const T (&array)[N]) : items(array), count(static_cast<std::int32_t>(N)) {}
    // The list lives until the end of the full expression: enough for an argument, which is
    // the one use of this form (the compiler warns of every view made from a list alike).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
    ArrayView(std::initializer_list<T> list) : items(list.begin()), count(static_cast<std::int32_t>(list.size())) {}
#pragma GCC diagnostic pop

    std::int32_t size() const
    {
        if (count < 0) {
            std::int32_t n = 0;
            while (!arrayViewEnd(items[n])) ++n;
            count = n;
        }
        return count;
    }
    const T& operator[](std::int32_t i) const { return items[i]; }
};

} // namespace tavu

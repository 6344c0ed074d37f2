#pragma once
// The one place where exceptions thrown inside the library become the calling thread's
// last error at the orbx surface: nothing is thrown across an export or a slot.
#include <utility>

namespace orbx {

// Maps the exception being handled to a message id (a table in the source) and records it
// as the calling thread's last error. Call only from inside a catch block.
void recordCurrentException() noexcept;

// Runs body and returns its result; when it throws, records the exception and returns
// fallback.
template <class R, class F> R guarded(R fallback, F&& body) noexcept
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        recordCurrentException();
        return fallback;
    }
}

template <class F> void guardedVoid(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        recordCurrentException();
    }
}

} // namespace orbx

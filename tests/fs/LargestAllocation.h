#pragma once
// The test program's own operator new keeps the largest single request made on a thread
// while a watch stands there: a reader that sizes a buffer from a length it has not checked
// shows here even when the allocation happens to succeed.
#include <cstddef>

namespace fstest {

class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;
    // The largest request since the watch began, in bytes.
    std::size_t largest() const;
};

} // namespace fstest

#pragma once
// The test program's own operator new, which can be told to fail once on the calling thread,
// so that a test walks every allocation of an operation.
#include <functional>

namespace videotest {

// The n-th operator new from now on on this thread throws std::bad_alloc (0: the next one);
// -1 turns the failure off.
void failAllocation(int n);
// Whether the armed failure has happened since failAllocation was called.
bool allocationFailed();

// Runs call with its first, second, ... allocation failing in turn, until a run needs no
// more; an exception that leaves call fails the test. The number of runs with a failure.
int failEachAllocation(const std::function<void()>& call);

} // namespace videotest

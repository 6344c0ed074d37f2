#pragma once
// The audio test program's own operator new, which can be told to fail once on the calling
// thread, so that a test walks every allocation of an operation.
namespace audiotest {

// The n-th operator new from now on on this thread throws std::bad_alloc (0: the next one);
// -1 turns the failure off.
void failAllocation(int n);
// Whether the armed failure has happened since failAllocation was called.
bool allocationFailed();

} // namespace audiotest

#pragma once
#include "tavu/IBase.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

class IThread;
struct ThreadRoutine;

class IThreadManager : public virtual IBase {
public:
    // A new thread that starts at once; the constructor's exceptions pass through.
    virtual P<IThread> createThread(const ThreadRoutine& routine) = 0;  // slot 0
    // Gives up the time slice (at least one millisecond when asked), alertable, so that
    // queued asynchronous procedure calls run.
    virtual void yield(bool atLeastOneMillisecond) = 0;                 // slot 1
    // Not alertable; goes through the library's one replaceable sleep.
    virtual void sleep(std::uint32_t milliseconds) = 0;                 // slot 2
    // The platform's 32-bit thread id; the high half is always zero.
    virtual std::uint64_t getCurrentThreadId() = 0;                     // slot 3
    // True on the earliest-created thread of the process.
    virtual bool isMainThread() = 0;                                    // slot 4
};

// Hands the first reference of a new platform thread manager to `out`.
void createThreadManager(P<IThreadManager>& out);

// The registry's thread manager, made on first use. The returned pointer is the registry's
// own and stays valid until the registry is torn down.
P<IThreadManager>& getThreadManager();

} // namespace tavu

#pragma once
#include "tavu/IBase.h"
#include "tavu/ThreadPriority.h"

#include <cstdint>

namespace tavu {

// One operating-system thread that runs one routine and ends. Releasing every outside
// reference neither stops nor destroys a running thread: the thread holds its own.
class IThread : public virtual IBase {
public:
    // Waits until the routine has returned, the thread's local storage is released and the
    // thread has ended. 0 waits without limit. Not from a library's process detach: a thread
    // ends under the loader lock that the detach holds. Any other time-out that passes throws CError; the thread keeps
    // running and can be joined again.
    virtual bool join(std::int32_t timeoutMs) = 0;             // slot 0
    // Throws CError when the platform refuses.
    virtual void setPriority(ThreadPriority priority) = 0;     // slot 1
    // The system thread id, zero-extended.
    virtual std::uint64_t getId() = 0;                         // slot 2
};

} // namespace tavu

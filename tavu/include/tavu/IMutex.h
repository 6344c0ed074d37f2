#pragma once
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

// A lock, re-entrant for the thread that owns it: that thread unlocks once per successful
// lock or tryLock. Only the owner may unlock.
class IMutex : public virtual IBase {
public:
    virtual void lock() = 0;                                   // slot 0
    virtual void unlock() = 0;                                 // slot 1
    // True when the caller owns the mutex afterwards. Whether the time-out is honoured or the
    // call never waits depends on the kind of mutex.
    virtual bool tryLock(std::uint32_t timeoutMs) = 0;         // slot 2
};

// Holds a mutex for one scope: take a reference, lock, work, unlock, drop the reference.
class MutexLock {
public:
    explicit MutexLock(IMutex* mutex) : mutex_(mutex) { mutex_->lock(); }
    ~MutexLock() { mutex_->unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    IMutex* mutex_;
};

} // namespace tavu

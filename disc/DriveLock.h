#pragma once
// The drive object's lock: re-entrant for the thread that holds it, and one that a thread can
// wait for together with another handle (the drive-status thread waits for it or its stop
// event, whichever comes first). Entering and leaving cost what a critical section costs; a
// leave signals only while such a waiter has announced itself.
#include "core/Win32.h"

#include <atomic>
#include <cstdint>

namespace orbx {

class DriveLock {
public:
    DriveLock();
    ~DriveLock();
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;

    void enter();
    void leave();
    // Waits for the lock or for stop, whichever comes first; true when the lock was entered
    // (leave it then), false when stop was signalled or the wait failed.
    bool enterUnless(HANDLE stop);
    bool heldByCallingThread() const { return owner_.load(std::memory_order_acquire) == GetCurrentThreadId(); }

    class Hold {
    public:
        explicit Hold(DriveLock& lock) : lock_(lock) { lock_.enter(); }
        ~Hold() { lock_.leave(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DriveLock& lock_;
    };

private:
    void entered();

    CRITICAL_SECTION section_;
    // Auto-reset; set by the last leave while waiters_ is above 0.
    HANDLE freed_;
    std::atomic<std::int32_t> waiters_{0};
    // Written only by the holder: its thread id while held, 0 while free.
    std::atomic<DWORD> owner_{0};
    std::uint32_t depth_ = 0;
};

} // namespace orbx

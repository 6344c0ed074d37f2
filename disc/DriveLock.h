#pragma once
// The drive object's lock: re-entrant for the thread that holds it, and a kernel object, so
// that a thread can wait for it together with other handles (the drive-status thread waits
// for it or its stop event, whichever comes first).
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
    // Waits for the lock or for stop, whichever is signalled first; true when the lock was
    // entered (leave it then), false when stop came first or the wait failed.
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

    HANDLE mutex_;
    // Written only by the holder: the thread id while held, 0 while free.
    std::atomic<DWORD> owner_{0};
    std::uint32_t depth_ = 0;
};

} // namespace orbx

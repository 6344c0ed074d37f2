#pragma once
// A critical section for the process-wide tables that must not depend on the singleton
// registry (it outlives them or they outlive it). Re-entrant; Hold keeps it for one scope.
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    class Hold {
    public:
        explicit Hold(CriticalSection& owner) : section_(owner.section_) { EnterCriticalSection(&section_); }
        ~Hold() { LeaveCriticalSection(&section_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        CRITICAL_SECTION& section_;
    };

private:
    CRITICAL_SECTION section_;
};

} // namespace tavu::win32

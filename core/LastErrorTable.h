#pragma once
// The process-wide table of last errors, keyed by thread id under one lock. Every access
// sweeps the entries of threads that have ended.
#include "core/LastErrorEntry.h"
#include "core/Win32.h"

#include "tavu/win32/CriticalSection.h"

#include <cstdint>
#include <map>

namespace orbx {

class LastErrorTable {
public:
    static LastErrorTable& instance();

    LastErrorTable();
    LastErrorTable(const LastErrorTable&) = delete;
    LastErrorTable& operator=(const LastErrorTable&) = delete;
    ~LastErrorTable();

    // Only codes of 0 and below are stored; others change nothing.
    void set(std::int32_t code, IProperties* properties);
    std::int32_t code();
    // With a reference added, or null.
    IProperties* properties();
    // Entries in the table, the caller's included once it has touched the table.
    std::size_t size();

private:
    // The caller's entry, made or reset as needed. Called with the lock held.
    LastErrorEntry& callerEntry();
    // Removes the entries of ended threads. The caller's own entry is never swept: its
    // handle may be invalid only because duplicating it failed, and it is in use.
    void sweepEndedThreads(DWORD callerId);

    tavu::win32::CriticalSection lock_;
    std::map<DWORD, LastErrorEntry> entries_;
};

} // namespace orbx

#pragma once
// The process-wide table of last errors, keyed by thread id under one lock. The entries of
// threads that have ended are swept by the next access after the table grew, after a thread
// ended, or after kSweepIntervalMicros: asking the system about every thread on every access
// (a round trip to the server under Wine, on every transfer-buffer read) would cost the
// read paths most of their speed.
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

    // Process detach of a thread tells every table that one has ended; cheap, lock-free.
    static void noteThreadEnded();

    static constexpr std::int64_t kSweepIntervalMicros = 10000;

private:
    // The caller's entry, made or reset as needed. Called with the lock held.
    LastErrorEntry& callerEntry();
    // Removes the entries of ended threads. The caller's own entry is never swept: its
    // handle may be invalid only because duplicating it failed, and it is in use.
    void sweepEndedThreads(DWORD callerId);
    // Sweeps when the table has grown, a thread has ended or the interval has passed since
    // the last sweep. Called with the lock held.
    void sweepIfDue(DWORD callerId);

    tavu::win32::CriticalSection lock_;
    std::map<DWORD, LastErrorEntry> entries_;
    std::size_t sizeAfterSweep_ = 0;
    std::uint32_t endsAtSweep_ = 0;
    std::int64_t sweptAtMicros_ = 0;
};

} // namespace orbx

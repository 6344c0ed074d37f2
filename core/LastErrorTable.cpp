#include "core/LastErrorTable.h"

#include "orbx/IProperties.h"
#include "core/ProcessWide.h"

#include "tavu/win32/clock.h"

#include <new>

namespace orbx {

using Hold = tavu::win32::CriticalSection::Hold;

LastErrorTable& LastErrorTable::instance()
{
    static ProcessWide<LastErrorTable> table;
    return table.get();
}

LastErrorTable::LastErrorTable() = default;

LastErrorTable::~LastErrorTable() = default;

namespace {

// Set once the calling thread has an entry of its own: an entry under its id is then its
// own, and asking the system whether its thread still runs (a round trip to the server
// under Wine, on every transfer-buffer read) can be skipped.
thread_local bool t_entryIsOwn = false;

} // namespace

LastErrorEntry& LastErrorTable::callerEntry()
{
    LastErrorEntry& entry = entries_[GetCurrentThreadId()];
    if (entry.thread != INVALID_HANDLE_VALUE && t_entryIsOwn)
        return entry;
    if (entry.thread != INVALID_HANDLE_VALUE && !entry.threadAlive()) {
        // The id of an ended thread, given again by the system.
        entry.clear();
        entry.closeHandle();
    }
    if (entry.thread == INVALID_HANDLE_VALUE) {
        HANDLE self = INVALID_HANDLE_VALUE;
        if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                             DUPLICATE_SAME_ACCESS))
            self = INVALID_HANDLE_VALUE;
        entry.thread = self;
        entry.clear();
    }
    t_entryIsOwn = entry.thread != INVALID_HANDLE_VALUE;
    return entry;
}

void LastErrorTable::sweepEndedThreads(DWORD callerId)
{
    for (auto i = entries_.begin(); i != entries_.end();) {
        if (i->first != callerId && !i->second.threadAlive())
            i = entries_.erase(i);
        else
            ++i;
    }
}

namespace {

// Counts the ends of threads; a sweep remembers the count it saw.
std::uint32_t gThreadEnds = 0;

} // namespace

void LastErrorTable::noteThreadEnded()
{
    __atomic_add_fetch(&gThreadEnds, 1, __ATOMIC_RELEASE);
}

void LastErrorTable::sweepIfDue(DWORD callerId)
{
    const std::uint32_t ends = __atomic_load_n(&gThreadEnds, __ATOMIC_ACQUIRE);
    const std::int64_t now = tavu::win32::currentTimeMicros();
    if (entries_.size() <= sizeAfterSweep_ && ends == endsAtSweep_ && now - sweptAtMicros_ < kSweepIntervalMicros &&
        now >= sweptAtMicros_)
        return;
    sweepEndedThreads(callerId);
    sizeAfterSweep_ = entries_.size();
    endsAtSweep_ = ends;
    sweptAtMicros_ = now;
}

// When no entry can be made for the caller (memory has run out), a set records nothing and
// a read finds nothing: the table is where errors go, so it reports none of its own.
void LastErrorTable::set(std::int32_t code, IProperties* properties)
{
    if (code >= 1)
        return;
    // The entry is written under the lock, so that no sweep on another thread can remove
    // it in between.
    Hold hold(lock_);
    try {
        LastErrorEntry& entry = callerEntry();
        sweepIfDue(GetCurrentThreadId());
        entry.assign(code, properties);
    } catch (const std::bad_alloc&) {
    }
}

std::int32_t LastErrorTable::code()
{
    Hold hold(lock_);
    try {
        LastErrorEntry& entry = callerEntry();
        sweepIfDue(GetCurrentThreadId());
        return entry.code;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

IProperties* LastErrorTable::properties()
{
    Hold hold(lock_);
    try {
        LastErrorEntry& entry = callerEntry();
        sweepIfDue(GetCurrentThreadId());
        if (entry.properties)
            entry.properties->AddRef();
        return entry.properties;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::size_t LastErrorTable::size()
{
    Hold hold(lock_);
    return entries_.size();
}

} // namespace orbx

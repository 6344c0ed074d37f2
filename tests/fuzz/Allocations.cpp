// The program's own operator new, which keeps the largest single request since the last
// reset: a parser that sizes a buffer from a length field it has not checked shows here even
// when the allocation happens to succeed.
//
// Guarded allocations come from one reserved region: a slot is the committed pages the
// request needs followed by one page that is only reserved, and the request ends at that
// page. Freed slots go back to a list of their page count, so that the region's address
// space lasts a long pass; larger requests get a reservation of their own.
#include "Allocations.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace fuzz {

namespace {

std::atomic<std::size_t> gLargest{0};

enum Mode : int { kUnknown, kPlain, kGuarded };
std::atomic<int> gMode{kUnknown};

constexpr std::size_t kPage = 4096;
// Requests of up to this many pages (a seed image and its copies) share the region; their
// slots are reused by page count.
constexpr std::size_t kPooledPages = 1024;
constexpr std::size_t kOwnMark = 0x4F524258;

struct Pool {
    std::uint8_t* base = nullptr;
    std::uint8_t* end = nullptr;
    std::uint8_t* next = nullptr;
    // The freed slots of each page count, linked through their first word: their pages
    // stay committed.
    void* free[kPooledPages + 1] = {};
};
Pool gPool;
// The slot's page count, at the index of each of its pages; 0 at the pages between slots.
std::uint16_t* gPagesAt = nullptr;
std::atomic_flag gLock = ATOMIC_FLAG_INIT;

class Hold {
public:
    Hold()
    {
        while (gLock.test_and_set(std::memory_order_acquire)) SwitchToThread();
    }
    ~Hold() { gLock.clear(std::memory_order_release); }
};

int mode()
{
    int m = gMode.load(std::memory_order_acquire);
    if (m != kUnknown) return m;
    char value[8] = {};
    const DWORD n = GetEnvironmentVariableA("ORBX_FUZZ_GUARD", value, sizeof value);
    m = n > 0 && n < sizeof value && value[0] == '1' ? kGuarded : kPlain;
    if (m == kGuarded) {
        // As much address space as a 32-bit process can spare; a smaller region only means
        // more requests get reservations of their own.
        for (std::size_t size : {std::size_t(1) << 30, std::size_t(512) << 20, std::size_t(256) << 20}) {
            auto* base = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
            if (!base) continue;
            auto* pages = static_cast<std::uint16_t*>(
                VirtualAlloc(nullptr, size / kPage * sizeof(std::uint16_t), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
            if (!pages) {
                VirtualFree(base, 0, MEM_RELEASE);
                continue;
            }
            gPool.base = gPool.next = base;
            gPool.end = base + size;
            gPagesAt = pages;
            break;
        }
    }
    gMode.store(m, std::memory_order_release);
    return m;
}

std::uint8_t* endOfSlot(std::uint8_t* slot, std::size_t pages) { return slot + pages * kPage; }

void* guardedNew(std::size_t size)
{
    const std::size_t pages = (size + kPage - 1) / kPage;
    if (pages <= kPooledPages && gPool.base) {
        std::uint8_t* slot = nullptr;
        {
            Hold hold;
            if (void* reused = gPool.free[pages]) {
                slot = static_cast<std::uint8_t*>(reused);
                gPool.free[pages] = *static_cast<void**>(reused);
            } else if (std::size_t(gPool.end - gPool.next) >= (pages + 1) * kPage) {
                slot = gPool.next;
                gPool.next += (pages + 1) * kPage;
                if (!VirtualAlloc(slot, pages * kPage, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
                const std::size_t first = std::size_t(slot - gPool.base) / kPage;
                for (std::size_t i = 0; i < pages; ++i) gPagesAt[first + i] = static_cast<std::uint16_t>(pages);
            }
        }
        if (slot) return endOfSlot(slot, pages) - size;
    }
    // A page of its own before the data says that the reservation is one of these.
    auto* base = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, (pages + 2) * kPage, MEM_RESERVE, PAGE_NOACCESS));
    if (!base) return nullptr;
    if (!VirtualAlloc(base, (pages + 1) * kPage, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return nullptr;
    }
    auto* header = reinterpret_cast<std::size_t*>(base);
    header[0] = kOwnMark;
    header[1] = pages;
    return endOfSlot(base + kPage, pages) - size;
}

void guardedDelete(void* p)
{
    auto* at = static_cast<std::uint8_t*>(p);
    if (at >= gPool.base && at < gPool.end) {
        // A slot's pages are consecutive, so its start is the first of the run its page
        // belongs to: walk back while the pages before carry the same count. Slots of one
        // count are never adjacent, since a reserved page lies between any two.
        std::size_t index = std::size_t(at - gPool.base) / kPage;
        const std::size_t pages = gPagesAt[index];
        while (index > 0 && gPagesAt[index - 1] == pages &&
               (std::size_t(at - gPool.base) / kPage) - (index - 1) < pages)
            --index;
        std::uint8_t* slot = gPool.base + index * kPage;
        Hold hold;
        *reinterpret_cast<void**>(slot) = gPool.free[pages];
        gPool.free[pages] = slot;
        return;
    }
    // A pointer this allocator did not make (the runtime hands some of its own to delete
    // at exit) goes back to the heap it came from.
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(p, &info, sizeof info) && info.AllocationBase) {
        auto* base = static_cast<std::uint8_t*>(info.AllocationBase);
        const auto* header = reinterpret_cast<const std::size_t*>(base);
        MEMORY_BASIC_INFORMATION first{};
        if (VirtualQuery(base, &first, sizeof first) && first.State == MEM_COMMIT && first.Protect == PAGE_READWRITE &&
            header[0] == kOwnMark && at >= base + kPage && at < base + (header[1] + 1) * kPage) {
            VirtualFree(base, 0, MEM_RELEASE);
            return;
        }
    }
    std::free(p);
}

} // namespace

void resetLargestAllocation() { gLargest.store(0); }
std::size_t largestAllocation() { return gLargest.load(); }
bool guardedAllocations() { return mode() == kGuarded; }

} // namespace fuzz

namespace {

void* allocate(std::size_t size)
{
    std::size_t seen = fuzz::gLargest.load(std::memory_order_relaxed);
    while (size > seen && !fuzz::gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
    const std::size_t n = size ? size : 1;
    if (void* p = fuzz::mode() == fuzz::kGuarded ? fuzz::guardedNew(n) : std::malloc(n)) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    if (!p) return;
    if (fuzz::mode() == fuzz::kGuarded) fuzz::guardedDelete(p);
    else std::free(p);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

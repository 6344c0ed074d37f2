#include "stream/FilePrefetch.h"

#include "core/FilePathFunctions.h"
#include "core/Win32.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <mutex>

namespace orbx {

namespace {

// Two threads keep a reader of small files supplied under Wine, whose server takes each
// open and close in turn: more only wait on it, and each costs its memory.
std::atomic<std::uint32_t> gThreads{2};

std::atomic<std::uint32_t> gRunning{0};
std::atomic<std::uint64_t> gHeld{0};
std::atomic<std::uint64_t> gPeak{0};
std::atomic<std::uint64_t> gFilesRead{0};

// A thread with nothing to read waits this long for the reader to make room before it ends.
constexpr DWORD kIdleMilliseconds = 20;
constexpr SIZE_T kStackBytes = 64 * 1024;

// The system's slim lock and condition. The reader and the threads meet at every file: the
// C++ library's waits and wakes each cost a call to the Wine server, the very cost that the
// prefetch takes off the reader, where these wait in the kernel.
class SlimLock {
public:
    void lock() { AcquireSRWLockExclusive(&lock_); }
    void unlock() { ReleaseSRWLockExclusive(&lock_); }
    SRWLOCK* native() { return &lock_; }

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
public:
    template <class Done> void wait(std::unique_lock<SlimLock>& held, Done done)
    {
        while (!done())
            SleepConditionVariableSRW(&condition_, held.mutex()->native(), INFINITE, 0);
    }
    // False when the time ran out before done.
    template <class Done> bool waitFor(std::unique_lock<SlimLock>& held, DWORD milliseconds, Done done)
    {
        const ULONGLONG until = GetTickCount64() + milliseconds;
        while (!done()) {
            const ULONGLONG now = GetTickCount64();
            if (now >= until)
                return false;
            SleepConditionVariableSRW(&condition_, held.mutex()->native(), DWORD(until - now), 0);
        }
        return true;
    }
    void wakeOne() { WakeConditionVariable(&condition_); }
    void wakeAll() { WakeAllConditionVariable(&condition_); }

private:
    CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

void hold(std::uint64_t bytes)
{
    const std::uint64_t now = gHeld.fetch_add(bytes) + bytes;
    std::uint64_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}

// Reads the file at path into data, opened and read as its stream does; false when it cannot
// be opened or read, or no longer holds the length bytes it was measured at.
bool readAhead(const std::wstring& path, std::uint8_t* data, std::uint32_t length, std::int32_t& seconds)
{
    const ULONGLONG started = GetTickCount64();
    HANDLE file = LongPathCreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::int64_t now = 0;
    std::uint32_t got = 0;
    const bool measured = FileGetSizeEx(file, &now) && std::uint64_t(now) == length;
    while (measured && got < length) {
        DWORD read = 0;
        if (!ReadFile(file, data + got, length - got, &read, nullptr) || read == 0)
            break;
        got += read;
    }
    CloseHandle(file);
    seconds = static_cast<std::int32_t>((GetTickCount64() - started + 500) / 1000);
    return measured && got == length;
}

} // namespace

void SetFilePrefetchThreads(std::uint32_t threads) { gThreads = threads; }
std::uint32_t FilePrefetchThreads() { return gThreads; }

FilePrefetchCounters GetFilePrefetchCounters()
{
    return {gRunning.load(), gHeld.load(), gPeak.load(), gFilesRead.load()};
}

void ResetFilePrefetchPeak() { gPeak = gHeld.load(); }

// What the threads and the slots of one prefetch share, under one lock.
class FilePrefetchCore {
public:
    explicit FilePrefetchCore(std::uint32_t threads)
        : ring_(new (std::nothrow) std::uint8_t[FilePrefetch::kWindowBytes]), threads_(std::max(threads, 1u))
    {
    }

    bool hasRoom(std::uint32_t length) const
    {
        std::lock_guard<SlimLock> locked(lock_);
        std::uint32_t offset = 0;
        return ahead_ < FilePrefetch::kMostFilesAhead && placeFor(length, offset);
    }

    bool wantsMore() const
    {
        std::lock_guard<SlimLock> locked(lock_);
        return held_ <= FilePrefetch::kWindowBytes / 2 && ahead_ <= FilePrefetch::kMostFilesAhead / 2;
    }

    bool queue(const std::shared_ptr<PrefetchSlot>& slot)
    {
        std::lock_guard<SlimLock> locked(lock_);
        std::uint32_t offset = 0;
        if (stopping_ || ahead_ >= FilePrefetch::kMostFilesAhead || !placeFor(slot->length_, offset))
            return false;
        pieces_.push_back({offset, slot->length_, false});
        head_ = offset + slot->length_;
        slot->offset_ = offset;
        held_ += slot->length_;
        ++ahead_;
        hold(slot->length_);
        queue_.push_back(slot);
        reap();
        if (running_ < threads_ && running_ < queue_.size()) {
            workers_.emplace_back();
            Worker& worker = workers_.back();
            worker.core = this;
            // The threads' own stack is small: under Wine a thread's whole stack is committed,
            // and the default 2 MiB of each would outweigh the window.
            worker.thread = CreateThread(nullptr, kStackBytes, &FilePrefetchCore::start, &worker,
                                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
            if (!worker.thread) {
                workers_.pop_back();
            } else {
                ++running_;
                ++gRunning;
            }
        } else {
            work_.wakeOne();
        }
        return true;
    }

    // The slot's reader asks: see PrefetchSlot::take.
    const PrefetchSlot::Bytes* take(PrefetchSlot& slot)
    {
        std::unique_lock<SlimLock> locked(lock_);
        ready_.wait(locked, [&] { return slot.state_ != PrefetchSlot::State::Reading; });
        if (slot.state_ == PrefetchSlot::State::Ready) {
            slot.bytes_.data = ring_.get() + slot.offset_;
            slot.bytes_.length = slot.length_;
            return &slot.bytes_;
        }
        release(slot);
        return nullptr;
    }

    void finish(PrefetchSlot& slot)
    {
        std::lock_guard<SlimLock> locked(lock_);
        release(slot);
    }

    void stop()
    {
        std::list<Worker> ending;
        std::deque<std::shared_ptr<PrefetchSlot>> dropped;
        {
            std::lock_guard<SlimLock> locked(lock_);
            stopping_ = true;
            for (const std::shared_ptr<PrefetchSlot>& slot : queue_)
                release(*slot);
            // A slot's last reference may go with the queue: its end takes the lock.
            dropped.swap(queue_);
            work_.wakeAll();
            ending.swap(workers_);
        }
        for (Worker& worker : ending)
            join(worker);
    }

private:
    struct Worker {
        FilePrefetchCore* core = nullptr;
        HANDLE thread = nullptr;
        bool ended = false;
    };

    static DWORD WINAPI start(void* worker)
    {
        static_cast<Worker*>(worker)->core->run(*static_cast<Worker*>(worker));
        return 0;
    }

    static void join(Worker& worker)
    {
        WaitForSingleObject(worker.thread, INFINITE);
        CloseHandle(worker.thread);
    }

    // Under the lock. The window is one ring of memory, taken in the order the files come
    // and given back in the same order, so that no file costs an allocation of its own (a
    // large one would cost its fresh pages each time): where a file of length bytes fits
    // whole, at the head or, wrapping, at the ring's start.
    bool placeFor(std::uint32_t length, std::uint32_t& offset) const
    {
        constexpr auto size = std::uint32_t(FilePrefetch::kWindowBytes);
        if (!ring_ || length > size)
            return false;
        if (pieces_.empty()) {
            offset = 0;
            return true;
        }
        const std::uint32_t tail = pieces_.front().offset;
        if (head_ > tail) {
            if (size - head_ >= length) {
                offset = head_;
                return true;
            }
            offset = 0;
            return tail >= length;
        }
        offset = head_;
        return tail - head_ >= length;
    }

    // Under the lock.
    void freePiece(const PrefetchSlot& slot)
    {
        for (Piece& piece : pieces_)
            if (piece.offset == slot.offset_ && !piece.free) {
                piece.free = true;
                break;
            }
        while (!pieces_.empty() && pieces_.front().free)
            pieces_.pop_front();
        if (pieces_.empty())
            head_ = 0;
    }

    // Under the lock. A slot that leaves the window gives its room back once; a slot being
    // read keeps its memory until its thread is through with it.
    void release(PrefetchSlot& slot)
    {
        if (slot.state_ == PrefetchSlot::State::Done)
            return;
        const bool reading = slot.state_ == PrefetchSlot::State::Reading;
        slot.state_ = PrefetchSlot::State::Done;
        slot.bytes_ = {};
        if (!reading)
            freePiece(slot);
        held_ -= slot.length_;
        --ahead_;
        gHeld -= slot.length_;
    }

    // Under the lock: the threads that have ended are joined, so none is left to the end.
    void reap()
    {
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (it->ended) {
                join(*it);
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    void run(Worker& worker)
    {
        std::shared_ptr<PrefetchSlot> slot;
        std::unique_lock<SlimLock> locked(lock_);
        while (!stopping_) {
            if (queue_.empty()) {
                if (!work_.waitFor(locked, kIdleMilliseconds, [&] { return stopping_ || !queue_.empty(); }))
                    break;
                continue;
            }
            slot = std::move(queue_.front());
            queue_.pop_front();
            if (slot->state_ == PrefetchSlot::State::Queued) {
                slot->state_ = PrefetchSlot::State::Reading;
                locked.unlock();
                std::int32_t seconds = 0;
                const bool read = readAhead(slot->path_, ring_.get() + slot->offset_, slot->length_, seconds);
                ++gFilesRead;
                locked.lock();
                if (slot->state_ == PrefetchSlot::State::Reading) {
                    slot->state_ = read ? PrefetchSlot::State::Ready : PrefetchSlot::State::Failed;
                    slot->bytes_.seconds = seconds;
                } else {
                    // Given up while it was read: its memory goes now.
                    freePiece(*slot);
                }
                ready_.wakeAll();
            }
            // The last reference to a slot ends it, which takes the lock.
            locked.unlock();
            slot.reset();
            locked.lock();
        }
        --running_;
        --gRunning;
        worker.ended = true;
    }

    struct Piece {
        std::uint32_t offset;
        std::uint32_t length;
        bool free;
    };

    mutable SlimLock lock_;
    const std::unique_ptr<std::uint8_t[]> ring_;
    // The ring's pieces in use, oldest first, and where the next one goes.
    std::deque<Piece> pieces_;
    std::uint32_t head_ = 0;
    // The reader waits on ready_ for a slot being read, the threads on work_ for a slot.
    SlimCondition ready_;
    SlimCondition work_;
    std::deque<std::shared_ptr<PrefetchSlot>> queue_;
    std::list<Worker> workers_;
    const std::uint32_t threads_;
    std::uint32_t running_ = 0;
    std::uint64_t held_ = 0;
    std::uint32_t ahead_ = 0;
    bool stopping_ = false;
};

PrefetchSlot::PrefetchSlot(std::shared_ptr<FilePrefetchCore> core, std::wstring path, std::uint32_t length)
    : core_(std::move(core)), path_(std::move(path)), length_(length)
{
}

PrefetchSlot::~PrefetchSlot()
{
    finish();
}

const PrefetchSlot::Bytes* PrefetchSlot::take() { return core_->take(*this); }

void PrefetchSlot::finish() { core_->finish(*this); }

FilePrefetch::FilePrefetch(std::uint32_t threads) : core_(std::make_shared<FilePrefetchCore>(threads)) {}

FilePrefetch::~FilePrefetch()
{
    core_->stop();
}

bool FilePrefetch::hasRoom(std::uint64_t size) const
{
    return size > 0 && size <= kLargestFile && core_->hasRoom(static_cast<std::uint32_t>(size));
}

bool FilePrefetch::wantsMore() const { return core_->wantsMore(); }

std::shared_ptr<PrefetchSlot> FilePrefetch::offer(std::wstring path, std::uint64_t size)
{
    if (size == 0 || size > kLargestFile)
        return nullptr;
    auto slot = std::make_shared<PrefetchSlot>(core_, std::move(path), static_cast<std::uint32_t>(size));
    return core_->queue(slot) ? slot : nullptr;
}

} // namespace orbx

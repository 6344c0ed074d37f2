#pragma once
// Reading the next files of a chain of streams before their turn. An image save reads its
// files one after the other on one thread, and on many small files most of that thread's time
// is the system's open, read and close of each file. A prefetch lets a few threads of its own
// open the files that come next, in their order, read each one whole and close it again, so
// that the reading thread finds the bytes in memory. Files above a size are left to their
// reader: their open costs little beside their read, and a file read in one piece keeps the
// moment at which it is read, as a reader that opens it does.
//
// The bytes held ahead are bounded by a window; a file is taken into it only when the window
// has room, and leaves it when its reader is through with the bytes or passes the file. The
// threads end when there is nothing to read, so a chain that is no longer read holds no
// thread, and no file handle is ever kept between files. A prefetch that fails or finds the
// file's size changed says nothing: the file's own stream reads it again when its turn comes,
// and reports whatever it meets as it always did.
#include <cstdint>
#include <memory>
#include <string>

namespace orbx {

// How many threads a prefetch uses; 0 turns prefetching off. Taken by each chain when it
// starts prefetching.
void SetFilePrefetchThreads(std::uint32_t threads);
std::uint32_t FilePrefetchThreads();

// What all prefetches of the process have done, for the tests and the benchmarks.
struct FilePrefetchCounters {
    std::uint32_t threads;       // threads running now
    std::uint64_t heldBytes;     // bytes of the windows now
    std::uint64_t peakHeldBytes; // the most bytes of the windows at any time since the reset
    std::uint64_t filesRead;     // files read ahead, successfully or not
};
FilePrefetchCounters GetFilePrefetchCounters();
void ResetFilePrefetchPeak();

class FilePrefetchCore;

// One file's place in a prefetch. Made by FilePrefetch::offer, held by the file's stream.
class PrefetchSlot {
public:
    // What a finished prefetch read: the length bytes of the file, and the seconds its read
    // took.
    struct Bytes {
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        std::int32_t seconds = 0;
    };

    PrefetchSlot(std::shared_ptr<FilePrefetchCore> core, std::wstring path, std::uint32_t length);
    ~PrefetchSlot();
    PrefetchSlot(const PrefetchSlot&) = delete;
    PrefetchSlot& operator=(const PrefetchSlot&) = delete;

    // For the file's reader: the bytes once read (waiting while they are being read), or
    // null when they will not come (not started yet, failed, cancelled); the slot is then
    // done. The bytes stay the slot's until finish.
    const Bytes* take();
    // The reader is through: the bytes go and the window has room again.
    void finish();

private:
    friend class FilePrefetchCore;
    enum class State { Queued, Reading, Ready, Failed, Done };

    std::shared_ptr<FilePrefetchCore> core_;
    const std::wstring path_;
    const std::uint32_t length_;
    // Where its bytes lie in the prefetch's memory.
    std::uint32_t offset_ = 0;
    State state_ = State::Queued;
    Bytes bytes_;
};

// The prefetch of one chain, owned by its reader. Not for use by several readers at once.
class FilePrefetch {
public:
    // Prefetches hold the window's bytes at most, and read files up to the largest size.
    static constexpr std::uint64_t kWindowBytes = 2u << 20;
    static constexpr std::uint32_t kLargestFile = 1u << 20;
    // Files of a few bytes cost their open all the same: so many at most are held ahead.
    static constexpr std::uint32_t kMostFilesAhead = 256;

    explicit FilePrefetch(std::uint32_t threads);
    // Stops the threads (a file being read is read to its end first) and drops every slot
    // that was not taken.
    ~FilePrefetch();
    FilePrefetch(const FilePrefetch&) = delete;
    FilePrefetch& operator=(const FilePrefetch&) = delete;

    // Whether a file of size bytes (above 0, up to the largest) fits into the window now.
    bool hasRoom(std::uint64_t size) const;
    // Whether the window is down to half its bytes or files: a reader refills it then, in
    // one go, rather than a file each time one leaves, so that idle threads wake less often.
    bool wantsMore() const;
    // Queues the file at path, measured at size bytes (above 0, up to the largest), and
    // starts a thread for it when fewer than the pool's are running. The slot or null when
    // the window is full.
    std::shared_ptr<PrefetchSlot> offer(std::wstring path, std::uint64_t size);

private:
    std::shared_ptr<FilePrefetchCore> core_;
};

} // namespace orbx

#pragma once
// The transfer buffer: a ring of whole blocks between one filler (a thread of the buffer's
// own, or a calling thread) that reads a queue of streams into it, and one consumer that
// takes whole blocks out. The two sides hand over through events and take no lock; the
// owner adds sources, stops and resets from one thread.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IReadStream;
class IWeakReadStream;

// Flags of AddReadStream and AddWeakReadStream.
namespace BufferSourceFlags {
// The source's data start on a block boundary (the ring is padded with zeros up to it);
// after the last source the ring is padded up to the next boundary too.
inline constexpr std::uint32_t BlockAligned = 1;
} // namespace BufferSourceFlags

// A progress channel of none: the fill reports its level only as the general progress.
inline constexpr std::uint32_t kNoProgressChannel = 0xFFFFFFFFu;

// What WaitForData answers.
enum class BufferWait : std::uint32_t {
    Data = 0,        // the filler has made at least one block ready
    FillerEnded = 1, // the filler thread ended, or without one the fill loop is done
};

class IBuffer : public IInterface {
public:
    // Keep the ring resident during a recording. Always true.
    virtual bool LockMemory() = 0;                                           // slot 3
    virtual bool UnlockMemory() = 0;                                         // slot 4
    // Queues the stream (one reference taken) behind the others. False while a filler
    // thread exists; the queue is left unchanged then.
    virtual bool AddReadStream(IReadStream* source, std::uint32_t flags) = 0;  // slot 5
    // As AddReadStream; a size that is not known makes GetTotalBlocks -1 until Reset.
    virtual bool AddWeakReadStream(IWeakReadStream* source, std::uint32_t flags) = 0;  // slot 6
    // One fill pass on the calling thread: fills until the ring is full, the sources are
    // written or the pass is stopped. False (with the thread's last error) when it was
    // stopped, a source failed or gave other than its announced size, the user aborted,
    // or another thread's filler runs (-54; more is not written then). more, when given,
    // tells whether data remain to be filled.
    virtual bool Fill(bool* more, std::uint32_t progressChannel) = 0;      // slot 7
    // Starts the filler thread running the fill loop. False when one exists already or
    // the buffer cannot fill (no memory, no events).
    virtual bool StartFillThread(std::uint32_t progressChannel) = 0;       // slot 8
    // Runs the fill loop on the calling thread until the data end or Stop; true unless
    // the buffer has failed.
    virtual bool FillOnCallingThread(std::uint32_t unused) = 0;            // slot 9
    // No fill loop runs; tested without waiting.
    virtual bool IsFillDone() = 0;                                           // slot 10
    virtual std::int32_t GetFilledBlocks() = 0;                              // slot 11
    // The most blocks the ring holds (its memory has one block more).
    virtual std::int32_t GetCapacity() = 0;                                  // slot 12
    // Copies up to the max-read-blocks whole blocks that are ready into destination and
    // stores their number in blocks; 0 blocks when none are ready (then wait with
    // WaitForData unless IsExhausted). Always true; a good read clears the thread's last
    // error. Whether the data are sound says HasFailed, not this result.
    virtual bool Read(void* destination, std::int32_t* blocks) = 0;        // slot 13
    // Every source was written, the data end on a block boundary and all was read out.
    virtual bool IsExhausted() = 0;                                          // slot 14
    virtual std::int64_t GetBlockSize() = 0;                                 // slot 15
    // Blocks announced by the added sources; -1 when a size is not known.
    virtual std::int64_t GetTotalBlocks() = 0;                               // slot 16
    // Stops the filler and waits for it to end.
    virtual void Stop() = 0;                                                 // slot 17
    // Stop, then the ring, the queue and the counters are emptied; the memory is kept.
    virtual void Reset() = 0;                                                // slot 18
    // Waits without time-out for ready data or the filler's end (BufferWait).
    virtual std::uint32_t WaitForData() = 0;                                 // slot 19
    // Returns the new value.
    virtual std::int32_t SetMaxReadBlocks(std::int32_t blocks) = 0;        // slot 20
    // A fill ended by abort or a bad source, or memory could not be had.
    virtual bool HasFailed() = 0;                                            // slot 21
    virtual bool HasMemory() = 0;                                            // slot 22
    virtual void DeletingDestructor(std::uint32_t flags) = 0;                // slot 23
    // Frees and commits the ring again; false and failed when it cannot be had.
    virtual bool AllocateMemory() = 0;                                       // slot 24
    virtual bool FreeMemory() = 0;                                           // slot 25
    // Copies bytes from the read position on and advances it; the caller never asks for
    // bytes past the end of the memory.
    virtual void CopyOut(void* destination, std::uint32_t bytes) = 0;     // slot 26

protected:
    ~IBuffer() = default;
};

} // namespace orbx

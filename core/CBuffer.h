#pragma once
// The transfer buffer behind IBuffer: a ring of (block count + 1) blocks in one block of
// committed virtual memory. Only the filler moves the write position and only the consumer
// the read position; each reads the other's once per step. The filler keeps one block
// free, so equal positions mean empty.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IBuffer.h"
#include "orbx/Ref.h"

#include <atomic>
#include <cstdint>
#include <deque>

namespace orbx {

class IReadStreamBase;
class IStatusDevice;

class CBuffer final : public CThreadSafeInterface_Impl<IBuffer, iid::Buffer> {
public:
    // The largest ring: positions are 32-bit signed byte offsets.
    static constexpr std::int64_t kMaxMemoryBytes = 0x7FFFFFFF;

    // sd null: the library's default status device. A block count or size below 1, or a
    // ring larger than kMaxMemoryBytes, leaves the buffer without memory (HasMemory false).
    // priority -1: the filler thread runs at the priority of the thread that starts it.
    CBuffer(IStatusDevice* sd, std::int32_t blockCount, std::int32_t blockSize, std::int32_t maxReadBlocks,
            std::int32_t maxFillBlocks, std::int32_t fillerPriority);

    bool LockMemory() override;
    bool UnlockMemory() override;
    bool AddReadStream(IReadStream* source, std::uint32_t flags) override;
    bool AddWeakReadStream(IWeakReadStream* source, std::uint32_t flags) override;
    bool Fill(bool* more, std::uint32_t progressChannel) override;
    bool StartFillThread(std::uint32_t progressChannel) override;
    bool FillOnCallingThread(std::uint32_t unused) override;
    bool IsFillDone() override;
    std::int32_t GetFilledBlocks() override;
    std::int32_t GetCapacity() override;
    bool Read(void* destination, std::int32_t* blocks) override;
    bool IsExhausted() override;
    std::int64_t GetBlockSize() override;
    std::int64_t GetTotalBlocks() override;
    void Stop() override;
    void Reset() override;
    std::uint32_t WaitForData() override;
    std::int32_t SetMaxReadBlocks(std::int32_t blocks) override;
    bool HasFailed() override;
    bool HasMemory() override;
    void DeletingDestructor(std::uint32_t flags) override;
    bool AllocateMemory() override;
    bool FreeMemory() override;
    void CopyOut(void* destination, std::uint32_t bytes) override;

    // The ring's size in bytes as asked for, for the -120 report; 0 when it overflowed.
    std::int64_t requestedMemoryBytes() const { return requestedBytes_; }

private:
    struct SourceEntry {
        Ref<IReadStreamBase> source;
        Ref<IReadStream> stream;
        Ref<IWeakReadStream> weak;
        std::uint32_t flags;
        std::int64_t size;  // -1 not known
    };

    ~CBuffer() override;

    bool addSource(SourceEntry entry);
    void clearSources();
    std::int32_t writableBytes(std::int32_t readSnapshot) const;
    void advanceWrite(std::int32_t bytes);
    void dropCurrentSource();
    void report(std::int32_t context1, std::int32_t context2, std::int32_t messageId);
    // The events are kernel objects, and under load each set or poll costs a system call:
    // the filler signals data only when the consumer may be waiting, and polls a flag for
    // the stop.
    void signalData();
    void signalSpace();
    std::int32_t wakeThreshold() const;
    // Waits (the fill loop's step) for space or the stop; false when the stop came.
    bool waitForSpace();
    bool stopRequested() const { return stopRequested_.load(); }
    bool fillerThreadExists() const { return thread_ != nullptr; }
    bool onFillerThread() const;
    bool runFillLoop();
    // The steps of Fill. Each failure of a source goes through failSource, which reports it,
    // drops the source and fails the fill; the steps that read answer false then.
    bool allSourcesWritten() const;
    void reportFillLevel(IStatusDevice* sd, std::uint32_t progressChannel, std::int32_t writable);
    void takeNextSource();
    std::int32_t nextChunk(std::int32_t readSnapshot, std::int32_t writable) const;
    bool padToBlockBoundary(std::int32_t chunk);
    bool readFromCurrent(std::int32_t chunk, std::int64_t& bytesRead);
    bool endCurrentSource();
    bool currentCameShort() const;
    bool failSource(std::int32_t messageId);
    void reportSpeed(IStatusDevice* sd, std::int64_t startTicks, std::int64_t bytes);
    static unsigned long __stdcall threadMain(void* self);

    unsigned char* memory_ = nullptr;
    std::int32_t memorySize_ = 0;
    std::int32_t maxReadBlocks_;
    std::int32_t blockSize_;
    std::atomic<std::int32_t> readPosition_{0};
    std::atomic<std::int32_t> writePosition_{0};
    std::deque<SourceEntry> queue_;
    Ref<IReadStreamBase> current_;
    std::atomic<bool> hasCurrent_{false};
    std::uint32_t currentFlags_ = 0;
    std::int64_t currentBytesRead_ = 0;
    // Read by the consumer's end test as well.
    std::atomic<std::int64_t> bytesWritten_{0};
    bool previousSourceEnded_ = false;
    std::int64_t currentSize_ = -1;
    Ref<IStatusDevice> statusDevice_;
    std::int64_t totalBlocks_ = 0;
    std::atomic<std::int64_t> blocksRead_{0};
    std::int32_t maxFillBlocks_;
    void* dataEvent_;
    void* stopEvent_;
    void* spaceEvent_;
    void* thread_ = nullptr;
    void* fillDoneEvent_;
    std::uint32_t threadId_ = 0;
    std::atomic<bool> failed_{false};
    std::atomic<bool> dataSignalled_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> fillerWaiting_{false};
    std::int32_t fillerPriority_;
    std::uint32_t progressChannel_ = kNoProgressChannel;
    std::atomic<bool> sourcesDrained_{true};
    std::int64_t requestedBytes_ = 0;
};

} // namespace orbx

#include "core/CBuffer.h"

#include "orbx/IStatusDevice.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "orbx/IReadStream.h"
#include "orbx/IWeakReadStream.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

namespace BufferMessage {
inline constexpr std::int32_t SourceFailed = -16;
inline constexpr std::int32_t SourceTooLarge = -17;
inline constexpr std::int32_t FillRunsElsewhere = -54;
inline constexpr std::int32_t UserAborted = -56;
inline constexpr std::int32_t ReadStart = 33;
inline constexpr std::int32_t ReadCursors = 34;
inline constexpr std::int32_t ReadNothing = 35;
inline constexpr std::int32_t ReadUnaligned = 43;
inline constexpr std::int32_t FillThreadStopped = 61;
inline constexpr std::int32_t FillLoopNoMoreData = 62;
inline constexpr std::int32_t FillLoopCanceled = 63;
} // namespace BufferMessage

// The two leading numbers of the filler's and of the consumer's messages.
constexpr std::int32_t kFillerContext = 18;
constexpr std::int32_t kReaderContext = 17;

// The kind that the abort poll asks about, and the kind of the general progress value.
constexpr std::int32_t kAbortKind = 3;
constexpr std::int32_t kGeneralProgress = 0;
constexpr std::int32_t kSpeedKind = 1;

// How long the fill loop sleeps on the stop and space events before it looks again.
constexpr DWORD kFillLoopWaitMs = 100;

HANDLE handle(void* h) { return static_cast<HANDLE>(h); }

bool isSet(void* event) { return WaitForSingleObject(handle(event), 0) == WAIT_OBJECT_0; }

std::uint32_t asProperty(std::int64_t v) { return static_cast<std::uint32_t>(v); }

} // namespace

CBuffer::CBuffer(IStatusDevice* sd, std::int32_t blockCount, std::int32_t blockSize, std::int32_t maxReadBlocks,
                 std::int32_t maxFillBlocks, std::int32_t fillerPriority)
    : maxReadBlocks_(maxReadBlocks), blockSize_(blockSize), maxFillBlocks_(std::max(maxFillBlocks, 1)),
      dataEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      stopEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      spaceEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      fillDoneEvent_(CreateEventW(nullptr, TRUE, TRUE, nullptr)), fillerPriority_(fillerPriority)
{
    statusDevice_ = sd ? Ref<IStatusDevice>(sd) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    // The sizes come from the host: a ring that the 32-bit positions cannot address, or of
    // no blocks at all, is never allocated.
    if (blockCount >= 1 && blockSize >= 1) {
        std::int64_t bytes = (static_cast<std::int64_t>(blockCount) + 1) * blockSize;
        if (bytes <= kMaxMemoryBytes)
            requestedBytes_ = bytes;
    }
    AllocateMemory();
    failed_ = false;
}

CBuffer::~CBuffer()
{
    Stop();
    clearSources();
    FreeMemory();
    for (void* event : {dataEvent_, stopEvent_, spaceEvent_, fillDoneEvent_})
        if (event)
            CloseHandle(handle(event));
}

void CBuffer::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CBuffer();
}

bool CBuffer::AllocateMemory()
{
    FreeMemory();
    if (requestedBytes_ > 0)
        memory_ = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, static_cast<SIZE_T>(requestedBytes_), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!memory_) {
        failed_ = true;
        return false;
    }
    memorySize_ = static_cast<std::int32_t>(requestedBytes_);
    return true;
}

bool CBuffer::FreeMemory()
{
    if (memory_)
        VirtualFree(memory_, 0, MEM_RELEASE);
    memory_ = nullptr;
    memorySize_ = 0;
    return true;
}

bool CBuffer::HasMemory() { return memory_ != nullptr; }

bool CBuffer::LockMemory()
{
    if (memory_)
        VirtualLock(memory_, static_cast<SIZE_T>(memorySize_));
    return true;
}

bool CBuffer::UnlockMemory()
{
    if (memory_)
        VirtualUnlock(memory_, static_cast<SIZE_T>(memorySize_));
    return true;
}

void CBuffer::report(std::int32_t context1, std::int32_t context2, std::int32_t messageId)
{
    reportMessage(statusDevice_.get(), context1, context2, messageId, {});
}

bool CBuffer::addSource(SourceEntry entry)
{
    if (fillerThreadExists() || !entry.source)
        return false;
    if (entry.size < 0)
        totalBlocks_ = -1;
    else if (totalBlocks_ != -1)
        totalBlocks_ += (entry.size + blockSize_ - 1) / std::max(blockSize_, 1);
    queue_.push_back(std::move(entry));
    sourcesDrained_ = false;
    return true;
}

bool CBuffer::AddReadStream(IReadStream* source, std::uint32_t flags)
{
    if (!source)
        return false;
    std::uint64_t size = source->GetSize();
    return addSource({Ref<IReadStreamBase>(source), Ref<IReadStream>(source), nullptr, flags,
                      static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX))});
}

bool CBuffer::AddWeakReadStream(IWeakReadStream* source, std::uint32_t flags)
{
    if (!source)
        return false;
    std::uint64_t size = source->GetSize();
    return addSource({Ref<IReadStreamBase>(source), nullptr, Ref<IWeakReadStream>(source), flags,
                      size == kUnknownSize ? -1 : static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX))});
}

void CBuffer::clearSources()
{
    queue_.clear();
    current_.reset();
    hasCurrent_ = false;
    sourcesDrained_ = true;
}

std::int32_t CBuffer::writableBytes(std::int32_t readSnapshot) const
{
    std::int32_t write = writePosition_.load(std::memory_order_relaxed);
    if (readSnapshot > write)
        return readSnapshot - blockSize_ - write;
    return memorySize_ - blockSize_ - write + readSnapshot;
}

void CBuffer::advanceWrite(std::int32_t bytes)
{
    std::int32_t write = writePosition_.load(std::memory_order_relaxed) + bytes;
    if (write >= memorySize_)
        write = 0;
    // The consumer may take the bytes once it sees the new position.
    writePosition_.store(write, std::memory_order_release);
}

void CBuffer::signalData()
{
    if (!dataSignalled_.exchange(true))
        SetEvent(handle(dataEvent_));
}

std::int32_t CBuffer::wakeThreshold() const
{
    // A side woken for every block would spend the recording switching threads: each
    // sleeps until a quarter of the ring is free or filled.
    std::int32_t capacity = memorySize_ - blockSize_;
    return std::max(blockSize_, capacity / 4 / blockSize_ * blockSize_);
}

void CBuffer::signalSpace()
{
    // The read position's store must be visible before the filler's waiting flag is
    // read, or both sides could miss each other.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (fillerWaiting_.load() && writableBytes(readPosition_.load()) >= wakeThreshold() &&
        fillerWaiting_.exchange(false))
        SetEvent(handle(spaceEvent_));
}

bool CBuffer::waitForSpace()
{
    fillerWaiting_ = true;
    // Space freed after the flag was set signals; space freed before shows here.
    if (writableBytes(readPosition_.load()) >= wakeThreshold()) {
        fillerWaiting_ = false;
        return !stopRequested();
    }
    HANDLE wake[2] = {handle(stopEvent_), handle(spaceEvent_)};
    DWORD woke = WaitForMultipleObjects(2, wake, FALSE, kFillLoopWaitMs);
    fillerWaiting_ = false;
    return woke != WAIT_OBJECT_0;
}

void CBuffer::dropCurrentSource()
{
    current_.reset();
    hasCurrent_ = false;
}

bool CBuffer::onFillerThread() const { return GetCurrentThreadId() == threadId_; }

bool CBuffer::allSourcesWritten() const
{
    return queue_.empty() && !current_ && bytesWritten_ % blockSize_ == 0;
}

void CBuffer::reportFillLevel(IStatusDevice* sd, std::uint32_t progressChannel, std::int32_t writable)
{
    if (!sd)
        return;
    const std::int32_t capacity = GetCapacity();
    const std::int32_t filled = memorySize_ - blockSize_ - writable;
    // In 64 bits: a ring of one-byte blocks holds more blocks than a hundredfold fits in 32.
    const std::int32_t percent =
        capacity > 0 ? static_cast<std::int32_t>(std::int64_t(filled / blockSize_) * 100 / capacity) : 0;
    sd->SetProgress2(kGeneralProgress, percent);
    if (progressChannel != kNoProgressChannel)
        sd->SetProgress(static_cast<std::int32_t>(progressChannel), percent);
}

void CBuffer::takeNextSource()
{
    if (current_ || queue_.empty())
        return;
    SourceEntry& front = queue_.front();
    current_ = std::move(front.source);
    hasCurrent_ = true;
    currentFlags_ = front.flags;
    currentSize_ = front.size;
    currentBytesRead_ = 0;
    queue_.pop_front();
    sourcesDrained_ = queue_.empty();
}

std::int32_t CBuffer::nextChunk(std::int32_t readSnapshot, std::int32_t writable) const
{
    const std::int32_t write = writePosition_.load(std::memory_order_relaxed);
    std::int32_t contiguous = readSnapshot - write;
    if (contiguous <= 0)
        contiguous = memorySize_ - write;
    writable = std::min(writable, contiguous);
    // A write position inside a block (after a source that ended there) first completes
    // that block.
    if (write % blockSize_ != 0)
        return std::min(blockSize_ - write % blockSize_, writable);
    const std::int64_t maxChunk = static_cast<std::int64_t>(maxFillBlocks_) * blockSize_;
    return static_cast<std::int32_t>(std::min<std::int64_t>(writable, maxChunk));
}

bool CBuffer::padToBlockBoundary(std::int32_t chunk)
{
    // Zero fill up to a block boundary: before a block-aligned source, and after the last
    // source, so that its final partial block reaches the consumer. The last one may also
    // have been dropped half-way by a failure: a later pass then has nothing else to write
    // and would otherwise go round without end.
    const std::int32_t pad = static_cast<std::int32_t>((blockSize_ - bytesWritten_ % blockSize_) % blockSize_);
    const bool lastIsWritten = !current_ && queue_.empty();
    const bool beforeAlignedSource = previousSourceEnded_ && (currentFlags_ & BufferSourceFlags::BlockAligned);
    if (pad == 0 || !(lastIsWritten || beforeAlignedSource))
        return false;
    const std::int32_t n = std::min(chunk, pad);
    std::memset(memory_ + writePosition_.load(std::memory_order_relaxed), 0, static_cast<std::size_t>(n));
    advanceWrite(n);
    bytesWritten_ += n;
    return true;
}

bool CBuffer::currentCameShort() const
{
    return currentSize_ >= 0 && currentBytesRead_ < currentSize_;
}

bool CBuffer::failSource(std::int32_t messageId)
{
    report(kFillerContext, 1, messageId);
    dropCurrentSource();
    failed_ = true;
    return false;
}

bool CBuffer::endCurrentSource()
{
    // A source that gave fewer bytes than it announced would leave the consumer a short
    // image that looks complete: the fill fails.
    if (currentCameShort())
        return failSource(BufferMessage::SourceFailed);
    dropCurrentSource();
    previousSourceEnded_ = true;
    return true;
}

bool CBuffer::readFromCurrent(std::int32_t chunk, std::int64_t& bytesRead)
{
    if (current_->IsEOF() && !current_->HasFailed())
        return endCurrentSource();
    std::uint32_t n = 0;
    if (!current_->HasFailed())
        n = current_->Read(memory_ + writePosition_.load(std::memory_order_relaxed), static_cast<std::uint32_t>(chunk));
    bytesRead += n;
    // A source that stops delivering without reaching its end fails as one that came short.
    if (current_->HasFailed() || (n == 0 && (!current_->IsEOF() || currentCameShort())))
        return failSource(BufferMessage::SourceFailed);
    // The bytes past the announced size never enter the ring, and the image they belong to
    // is not complete.
    if (currentSize_ >= 0 && currentBytesRead_ + n > currentSize_)
        return failSource(BufferMessage::SourceTooLarge);
    currentBytesRead_ += n;
    // The position first: the consumer judges the end by the bytes written.
    advanceWrite(static_cast<std::int32_t>(n));
    bytesWritten_ += n;
    if (current_->IsEOF())
        return endCurrentSource();
    previousSourceEnded_ = false;
    return true;
}

void CBuffer::reportSpeed(IStatusDevice* sd, std::int64_t startTicks, std::int64_t bytes)
{
    LARGE_INTEGER frequency{}, ended{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&ended);
    if (!sd || ended.QuadPart == startTicks || frequency.QuadPart <= 0)
        return;
    double seconds = static_cast<double>(ended.QuadPart - startTicks) / frequency.QuadPart;
    sd->SetSpeed(kSpeedKind, static_cast<std::uint64_t>(bytes / (seconds * 1024.0)));
}

bool CBuffer::Fill(bool* more, std::uint32_t progressChannel)
{
    if (fillerThreadExists() && !onFillerThread()) {
        report(kFillerContext, 1, BufferMessage::FillRunsElsewhere);
        return false;
    }
    if (!memory_) {
        failed_ = true;
        if (more)
            *more = false;
        return false;
    }

    IStatusDevice* sd = statusDevice_.get();
    LARGE_INTEGER started{};
    QueryPerformanceCounter(&started);
    std::int64_t bytesThisPass = 0;
    bool stopped = false;
    while (!allSourcesWritten()) {
        if (sd && sd->IsAborted(kAbortKind)) {
            failed_ = true;
            report(kFillerContext, 1, BufferMessage::UserAborted);
            stopped = true;
            break;
        }
        const std::int32_t readSnapshot = readPosition_.load(std::memory_order_acquire);
        const std::int32_t writable = writableBytes(readSnapshot);
        reportFillLevel(sd, progressChannel, writable);
        if (writable == 0)
            break;
        // A consumer woken for every chunk would switch threads once per chunk: it is
        // woken once a quarter of the ring is ready (or the ring is full, or the data end).
        if (memorySize_ - blockSize_ - writable >= wakeThreshold())
            signalData();
        if (stopRequested()) {
            stopped = true;
            break;
        }
        takeNextSource();
        const std::int32_t chunk = nextChunk(readSnapshot, writable);
        if (padToBlockBoundary(chunk) || !current_)
            continue;
        if (!readFromCurrent(chunk, bytesThisPass)) {
            stopped = true;
            break;
        }
    }
    reportSpeed(sd, started.QuadPart, bytesThisPass);

    // The consumer hears of whatever is in the ring, and of the stop.
    if (stopped || writePosition_.load() != readPosition_.load())
        signalData();
    if (more)
        *more = !stopped && !allSourcesWritten();
    return !stopped;
}

bool CBuffer::runFillLoop()
{
    bool more = false;
    bool ok = Fill(&more, progressChannel_);
    while (ok) {
        if (more) {
            if (!waitForSpace()) {
                report(kFillerContext, 2, BufferMessage::FillLoopCanceled);
                break;
            }
            ok = Fill(&more, progressChannel_);
            continue;
        }
        if (stopRequested())
            report(kFillerContext, 2, BufferMessage::FillLoopCanceled);
        else
            reportMessage(statusDevice_.get(), kFillerContext, 2, BufferMessage::FillLoopNoMoreData,
                          {{"BLOCKCOUNT", PropertyType::Int, asProperty(totalBlocks_)},
                           {"BLOCKSREAD", PropertyType::Int, asProperty(blocksRead_.load())}});
        break;
    }
    SetEvent(handle(fillDoneEvent_));
    return !failed_;
}

bool CBuffer::FillOnCallingThread(std::uint32_t)
{
    // The filler thread owns the fill-done event while it runs.
    if (fillerThreadExists()) {
        report(kFillerContext, 1, BufferMessage::FillRunsElsewhere);
        return false;
    }
    ResetEvent(handle(fillDoneEvent_));
    return runFillLoop();
}

unsigned long __stdcall CBuffer::threadMain(void* self)
{
    auto* buffer = static_cast<CBuffer*>(self);
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    buffer->runFillLoop();
    buffer->report(kFillerContext, 2, BufferMessage::FillThreadStopped);
    if (SUCCEEDED(com))
        CoUninitialize();
    return 0;
}

bool CBuffer::StartFillThread(std::uint32_t progressChannel)
{
    if (fillerThreadExists() || !stopEvent_ || !spaceEvent_ || !fillDoneEvent_ || !memory_)
        return false;
    progressChannel_ = progressChannel;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, threadMain, this, CREATE_SUSPENDED, &id);
    if (!thread)
        return false;
    SetThreadPriority(thread, fillerPriority_ == -1 ? GetThreadPriority(GetCurrentThread()) : fillerPriority_);
    ResetEvent(handle(fillDoneEvent_));
    thread_ = thread;
    threadId_ = id;
    ResumeThread(thread);
    return true;
}

bool CBuffer::IsFillDone() { return isSet(fillDoneEvent_); }

std::int32_t CBuffer::GetFilledBlocks()
{
    if (!memory_)
        return 0;
    std::int32_t filled = writePosition_.load(std::memory_order_acquire) - readPosition_.load(std::memory_order_acquire);
    if (filled < 0)
        filled += memorySize_;
    return filled / blockSize_;
}

std::int32_t CBuffer::GetCapacity() { return memory_ ? (memorySize_ - blockSize_) / blockSize_ : 0; }

bool CBuffer::Read(void* destination, std::int32_t* blocks)
{
    report(kReaderContext, 3, BufferMessage::ReadStart);
    const std::int32_t write = memory_ ? writePosition_.load(std::memory_order_acquire) : 0;
    const std::int32_t read = readPosition_.load(std::memory_order_relaxed);
    std::int32_t part1 = write - read;
    std::int32_t part2 = 0;
    if (part1 < 0) {
        part1 = memorySize_ - read;
        part2 = write;
    }
    if (part1 == 0) {
        report(kReaderContext, 0, BufferMessage::ReadNothing);
        *blocks = 0;
        signalSpace();
        // The event first, then the flag: a filler that signals in between finds the
        // flag still set and does not signal, but its data are then visible to
        // WaitForData's own test.
        ResetEvent(handle(dataEvent_));
        dataSignalled_ = false;
        return true;
    }
    reportMessage(statusDevice_.get(), kReaderContext, 2, BufferMessage::ReadCursors,
                  {{"WRITECURSOR", PropertyType::Int, asProperty(write)},
                   {"READCURSOR", PropertyType::Int, asProperty(read)},
                   {"DIFF", PropertyType::Int, asProperty(write - read)},
                   {"PART1", PropertyType::Int, asProperty(part1)},
                   {"PART2", PropertyType::Int, asProperty(part2)}});
    if (part1 % blockSize_ != 0 || part2 % blockSize_ != 0)
        report(kReaderContext, 2, BufferMessage::ReadUnaligned);

    const std::int32_t n = std::min((part1 + part2) / blockSize_, std::max(maxReadBlocks_, 1));
    *blocks = n;
    blocksRead_ += n;
    const std::int32_t bytes = n * blockSize_;
    const std::int32_t first = std::min(part1, bytes);
    auto* out = static_cast<unsigned char*>(destination);
    CopyOut(out, static_cast<std::uint32_t>(first));
    CopyOut(out + first, static_cast<std::uint32_t>(std::min(part2, bytes - first)));
    signalSpace();
    report(kReaderContext, 0, MessageId::NoError);
    return true;
}

void CBuffer::CopyOut(void* destination, std::uint32_t bytes)
{
    if (bytes == 0 || !memory_)
        return;
    std::int32_t read = readPosition_.load(std::memory_order_relaxed);
    std::memcpy(destination, memory_ + read, bytes);
    read += static_cast<std::int32_t>(bytes);
    if (read >= memorySize_)
        read = 0;
    // The filler may overwrite the bytes once it sees the new position.
    readPosition_.store(read, std::memory_order_release);
}

bool CBuffer::IsExhausted()
{
    // Read in the order opposite to the filler's writes, so that a last block still on
    // its way is never taken for the end.
    if (!sourcesDrained_.load() || hasCurrent_.load() || bytesWritten_.load() % blockSize_ != 0)
        return false;
    return writePosition_.load(std::memory_order_acquire) == readPosition_.load(std::memory_order_relaxed);
}

std::int64_t CBuffer::GetBlockSize() { return blockSize_; }
std::int64_t CBuffer::GetTotalBlocks() { return totalBlocks_; }

void CBuffer::Stop()
{
    stopRequested_ = true;
    if (stopEvent_)
        SetEvent(handle(stopEvent_));
    if (spaceEvent_)
        SetEvent(handle(spaceEvent_));
    if (thread_)
        WaitForSingleObject(handle(thread_), INFINITE);
    else if (fillDoneEvent_)
        WaitForSingleObject(handle(fillDoneEvent_), INFINITE);
    if (stopEvent_)
        ResetEvent(handle(stopEvent_));
    if (spaceEvent_)
        ResetEvent(handle(spaceEvent_));
    stopRequested_ = false;
    if (thread_)
        CloseHandle(handle(thread_));
    thread_ = nullptr;
    threadId_ = 0;
}

void CBuffer::Reset()
{
    Stop();
    clearSources();
    blocksRead_ = 0;
    readPosition_ = 0;
    writePosition_ = 0;
    totalBlocks_ = 0;
    bytesWritten_ = 0;
    currentBytesRead_ = 0;
    previousSourceEnded_ = false;
    failed_ = false;
}

std::uint32_t CBuffer::WaitForData()
{
    // Data that came after the consumer found the ring empty may have been written before
    // the data event was cleared: they need no wait.
    if (memory_ && writePosition_.load() != readPosition_.load())
        return static_cast<std::uint32_t>(BufferWait::Data);
    HANDLE wake[2] = {handle(dataEvent_), handle(thread_ ? thread_ : fillDoneEvent_)};
    return WaitForMultipleObjects(2, wake, FALSE, INFINITE) == WAIT_OBJECT_0
               ? static_cast<std::uint32_t>(BufferWait::Data)
               : static_cast<std::uint32_t>(BufferWait::FillerEnded);
}

std::int32_t CBuffer::SetMaxReadBlocks(std::int32_t blocks)
{
    maxReadBlocks_ = blocks;
    return maxReadBlocks_;
}

bool CBuffer::HasFailed() { return failed_; }

} // namespace orbx

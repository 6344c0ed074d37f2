// The block-write thread: blocks go from the transfer buffer's ring straight into the driver's
// transfer buffer and from there to the disc, one write command per chunk, while the thread
// that called WriteBlocks keeps the ring filled from its sources.
#include "disc/CCDWriter_Impl.h"

#include "core/CBoostPriority.h"
#include "orbx/IBuffer.h"
#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "device/CAspiChannel.h"
#include "device/DriverCommand.h"
#include "device/SenseInfo.h"
#include "driver/DriverContext.h"
#include "drives/ScsiDevice.h"
#include "tavu/win32/clock.h"

#include <process.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

namespace orbx {

namespace {

constexpr std::uint32_t kHighPriorityClass = 0x80;
constexpr std::int32_t kThreadPriorityHighest = 2;
constexpr std::int32_t kOrigin = 1;
constexpr std::int32_t kChunkWritten = 36, kWriteFailed = -25, kUserAborted = -56, kBufferSourceFailed = -60;
constexpr std::int32_t kSpeedChannel = 0, kBufferLevelChannel = 0, kProgressChannel = 1, kAbortKind = 1;
constexpr std::int64_t kSpeedIntervalMicros = 500000;
// After an abort the drive is given time to finish what it took: 1.5 s, polled at most 4 times.
constexpr std::uint32_t kAbortWaitMs = 1500;
constexpr std::int32_t kAbortWaitPolls = 4;
// How long the write thread waits between stop requests for the caller to leave its fill loop.
constexpr DWORD kStopRetryMs = 20;
// How often the caller, once its fill loop returned, looks whether the thread is still away.
constexpr DWORD kJoinPollMs = 50;
// The longest a drive command waits for its end.
constexpr std::int64_t kAwayLimitMicros = std::int64_t(CAspiChannel::kWaitMs) * 1000;

MessageParameter intParameter(const char* name, std::uint64_t value)
{
    return {name, PropertyType::Int, static_cast<std::uint32_t>(value)};
}

} // namespace

struct CCDWriter_Impl::BlockWriteJob {
    std::int32_t discType;
    std::uint32_t blockingFactor;
    // The thread's copy of the caller's address; the caller takes it back when the thread
    // ended or was given up, so that nothing writes into the caller's frame after it returned.
    std::uint32_t address;
    IBuffer* buffer;        // referenced
    CCDWriter_Impl* drive;  // referenced
    bool result = false;
    // Set by the caller once its fill loop returned: until then a stop may come too early
    // (before the loop started) and is asked again.
    HANDLE fillReturned;
    // The write thread's last error when it failed, for the caller's thread.
    std::int32_t lastError = 0;
    IProperties* lastErrorProperties = nullptr;

    // Held by the thread whenever it uses the drive (its commands and its transfer buffer);
    // left only while it calls the host or waits for the sources. The caller gives the thread
    // up only while it can take this itself, so the drive is never driven by both.
    CRITICAL_SECTION turn;
    // Written under turn: whether the thread is out of the drive, since when (the library's
    // clock), and whether in a call of the host rather than waiting for the sources.
    bool outside = false;
    bool inHost = false;
    std::int64_t outsideSinceMicros = 0;
    // Set by the caller under turn; once seen, the thread uses neither the drive nor the
    // buffer nor the host again.
    std::atomic<bool> givenUp{false};
    // The call, the thread and the watch over the fill loop.
    std::atomic<std::int32_t> references{3};

    BlockWriteJob(std::int32_t type, std::uint32_t unit, std::uint32_t start, IBuffer* source, CCDWriter_Impl* owner)
        : discType(type), blockingFactor(unit), address(start), buffer(source), drive(owner),
          fillReturned(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        InitializeCriticalSection(&turn);
        buffer->AddRef();
        drive->AddRef();
    }
    BlockWriteJob(const BlockWriteJob&) = delete;
    BlockWriteJob& operator=(const BlockWriteJob&) = delete;

    void release()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        if (lastErrorProperties)
            lastErrorProperties->Release();
        if (fillReturned)
            CloseHandle(fillReturned);
        DeleteCriticalSection(&turn);
        buffer->Release();
        drive->Release();
        delete this;
    }
    void enterDrive()
    {
        EnterCriticalSection(&turn);
        outside = false;
    }
    void leaveDrive(bool toHost)
    {
        outside = true;
        inHost = toHost;
        outsideSinceMicros = tavu::win32::currentTimeMicros();
        LeaveCriticalSection(&turn);
    }
    bool isGivenUp() const { return givenUp.load(std::memory_order_acquire); }
    // The caller's side: true when the thread has been out of the drive for longer than
    // limitMicros (in the host only, unless sourcesToo); it is then given up.
    bool giveUpIfOutsideFor(std::int64_t limitMicros, bool sourcesToo)
    {
        if (!TryEnterCriticalSection(&turn))
            return false;
        const bool stalled = outside && (inHost || sourcesToo) &&
                             tavu::win32::currentTimeMicros() - outsideSinceMicros >= limitMicros;
        if (stalled)
            givenUp.store(true, std::memory_order_release);
        LeaveCriticalSection(&turn);
        return stalled;
    }

    // The write thread away from the drive for one call of the host or one wait for the
    // sources.
    enum class Into { Host, Sources };
    class Away {
    public:
        explicit Away(BlockWriteJob& job, Into into = Into::Host) : job_(job) { job_.leaveDrive(into == Into::Host); }
        ~Away() { job_.enterDrive(); }
        Away(const Away&) = delete;
        Away& operator=(const Away&) = delete;

    private:
        BlockWriteJob& job_;
    };
};

bool CCDWriter_Impl::WriteBlocks(std::int32_t discType, std::uint32_t blockingFactor, std::uint32_t* address,
                                 IBuffer* buffer)
{
    Hold hold(*this);
    MediaOpTable* t = table(discType);
    if (!t || !t->write || !buffer || !address || !driver_.getTransferBuffer)
        return false;
    CBoostPriority boost(kHighPriorityClass, kThreadPriorityHighest);
    // A driver that names no unit writes block by block.
    auto* job = new (std::nothrow)
        BlockWriteJob(discType, std::max<std::uint32_t>(blockingFactor, 1), *address, buffer, this);
    if (!job)
        return false;
    auto thread = job->fillReturned
                      ? reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, blockWriteThread, job, 0, nullptr))
                      : nullptr;
    if (!thread) {
        for (int i = 0; i < 3; ++i)
            job->release();
        return false;
    }
    // Without its watch the fill loop waits for the thread as long as the host keeps it.
    auto watch = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, fillLoopWatch, job, 0, nullptr));
    if (!watch)
        job->release();
    buffer->FillOnCallingThread(0xFFFFFFFFu);
    SetEvent(job->fillReturned);
    if (watch) {
        WaitForSingleObject(watch, INFINITE);
        CloseHandle(watch);
    }
    // Every command of the thread ends by its own limit; what can keep it away without end is
    // the host or the sources. Once it has stayed away from the drive for as long as the
    // longest command may take, the drive has long run dry and the write is given up.
    bool givenUp = job->isGivenUp();
    while (!givenUp && WaitForSingleObject(thread, kJoinPollMs) == WAIT_TIMEOUT)
        givenUp = job->giveUpIfOutsideFor(kAwayLimitMicros, true);
    CloseHandle(thread);
    bool result = false;
    if (givenUp) {
        char text[128];
        std::snprintf(text, sizeof text, "WriteCD: the write thread did not come back within %lld s and was given up\n",
                      static_cast<long long>(kAwayLimitMicros / 1000000));
        if (manager_)
            PostPlainMessage(context_, manager_->CreateString(text, -1));
    } else {
        result = job->result;
        if (job->lastError < 0)
            ORBX_SetLastError(job->lastError, job->lastErrorProperties);
    }
    // Taken back under the turn: a thread given up on no longer moves it.
    EnterCriticalSection(&job->turn);
    *address = job->address;
    LeaveCriticalSection(&job->turn);
    job->release();
    return result;
}

// While the ring is full the fill loop ends only when the write thread stops it, and a thread
// that the host keeps does not: the loop is stopped from here once the thread has been in the
// host for as long as the thread is given up for after the loop. Waits for the sources do not
// count: the fill loop itself is what they wait for.
unsigned __stdcall CCDWriter_Impl::fillLoopWatch(void* argument)
{
    auto* job = static_cast<BlockWriteJob*>(argument);
    while (WaitForSingleObject(job->fillReturned, kJoinPollMs) == WAIT_TIMEOUT) {
        if (!job->giveUpIfOutsideFor(kAwayLimitMicros, false))
            continue;
        // As the thread's own stop: one that came before the loop began is lost.
        do
            job->buffer->Stop();
        while (WaitForSingleObject(job->fillReturned, kStopRetryMs) == WAIT_TIMEOUT);
        break;
    }
    job->release();
    return 0;
}

unsigned __stdcall CCDWriter_Impl::blockWriteThread(void* argument)
{
    auto* job = static_cast<BlockWriteJob*>(argument);
    job->enterDrive();
    try {
        job->result = job->drive->WriteBlocksLoop(*job);
    } catch (const std::exception&) {
        job->result = false;
    }
    if (!job->isGivenUp()) {
        if (!job->result) {
            job->lastError = ORBX_GetLastError();
            job->lastErrorProperties = ORBX_GetLastErrorProperties();
        }
        // The caller's fill loop ends only by a stop or the end of its sources; a stop that
        // came before the loop began is lost, so it is repeated until the caller is out of the
        // loop. A thread given up on stops nothing: the buffer may already serve a later write.
        do
            job->buffer->Stop();
        while (WaitForSingleObject(job->fillReturned, kStopRetryMs) == WAIT_TIMEOUT);
    }
    LeaveCriticalSection(&job->turn);
    job->release();
    return 0;
}

bool CCDWriter_Impl::WriteBlocksLoop(BlockWriteJob& job)
{
    CBoostPriority boost(kHighPriorityClass, kThreadPriorityHighest);
    IBuffer* buffer = job.buffer;
    MediaOpTable* t = table(job.discType);
    MediaObject* object = media(job.discType);
    IStatusDevice* sd = statusDevice();
    const std::uint32_t unit = job.blockingFactor;
    const auto blockSize = static_cast<std::uint64_t>(buffer->GetBlockSize());
    if (blockSize == 0)
        return false;
    std::int64_t intervalStart = tavu::win32::currentTimeMicros();
    std::uint64_t blocksInInterval = 0;
    const std::uint64_t maxTransfer = t->queryMaxTransferLength ? t->queryMaxTransferLength(object) : 0;
    const std::int64_t started = tavu::win32::currentTimeMicros() / 1000000;
    auto chunk = static_cast<std::uint32_t>(std::max<std::uint64_t>(unit, maxTransfer / blockSize));
    chunk -= chunk % unit;
    std::uint8_t* staging = driver_.getTransferBuffer(context_);
    if (!staging)
        return false;
    std::uint32_t pending = 0;

    bool drained = buffer->IsExhausted();
    while (!drained) {
        if (buffer->HasFailed())
            break;
        buffer->SetMaxReadBlocks(static_cast<std::int32_t>(chunk - pending));
        std::int32_t count = 0;
        if (!buffer->Read(staging + pending * blockSize, &count))
            return false;
        if (count <= 0) {
            // Blocks already collected go out once the ring is known to have ended, not only
            // after a read that brought more.
            if (!buffer->IsExhausted()) {
                {
                    BlockWriteJob::Away away(job, BlockWriteJob::Into::Sources);
                    buffer->WaitForData();
                }
                if (job.isGivenUp())
                    return false;
                continue;
            }
        } else {
            pending += static_cast<std::uint32_t>(count);
        }
        drained = buffer->IsExhausted();
        if (pending == 0 || (pending < chunk && !drained))
            continue;

        // Only the last write can carry a part below one unit: it is padded with zero blocks
        // to a whole unit, since the medium records nothing less.
        const bool more = !buffer->IsExhausted();
        std::uint32_t remainder = pending % unit;
        std::uint32_t toWrite = pending - remainder;
        if (!more && remainder) {
            std::memset(staging + pending * blockSize, 0, (unit - remainder) * blockSize);
            toWrite = pending + (unit - remainder);
            remainder = 0;
        }
        if (!t->write(object, job.address, toWrite, static_cast<std::uint32_t>(blockSize), more)) {
            SenseInfo sense;
            if (driver_.getSenseInfo)
                driver_.getSenseInfo(context_, &sense);
            // A command the drive never answered was named with its time-out when it was
            // given up; a report without sense after it would only claim the drive said nothing.
            const bool noSense = sense.key == 0 && sense.asc == 0 && sense.ascq == 0;
            if (noSense && context_->recorder && context_->recorder->lastCommandUnanswered())
                return false;
            BlockWriteJob::Away away(job);
            reportMessage(sd, kOrigin, 1, kWriteFailed,
                          {intParameter("SENSEKEY", static_cast<std::uint32_t>(sense.key)),
                           intParameter("ASC", static_cast<std::uint32_t>(sense.asc)),
                           intParameter("ASCQ", static_cast<std::uint32_t>(sense.ascq))});
            return false;
        }
        if (remainder)
            std::memmove(staging, staging + toWrite * blockSize, remainder * blockSize);
        pending = remainder;

        blocksInInterval += toWrite;
        bytesWritten_ += blockSize * toWrite;
        bool aborted = false;
        {
            BlockWriteJob::Away away(job);
            const std::int64_t now = tavu::win32::currentTimeMicros();
            const double elapsed = static_cast<double>(now - intervalStart) / 1e6;
            if (now - intervalStart >= kSpeedIntervalMicros) {
                sd->SetSpeed(kSpeedChannel, static_cast<std::uint64_t>(
                                                static_cast<double>(blocksInInterval * blockSize) / (elapsed * 1024.0)));
                intervalStart = tavu::win32::currentTimeMicros();
                blocksInInterval = 0;
            }
            reportMessage(sd, kOrigin, 2, kChunkWritten, {intParameter("BLOCKS", toWrite)});
            const std::int32_t capacity = std::max(buffer->GetCapacity(), 1);
            sd->SetProgress2(kBufferLevelChannel,
                             static_cast<std::int32_t>(static_cast<std::uint32_t>(std::max(buffer->GetFilledBlocks(), 0)) *
                                                       100u / static_cast<std::uint32_t>(capacity)));
            // Nothing to measure against before the disc write has summed up its data.
            if (bytesToWrite_)
                sd->SetProgress(kProgressChannel, static_cast<std::int32_t>(
                                                      std::min<std::uint64_t>(bytesWritten_ * 100 / bytesToWrite_, 100)));
            aborted = IsAborted(kAbortKind);
        }
        if (job.isGivenUp())
            return false;
        if (aborted) {
            if (driver_.waitForCompletion)
                driver_.waitForCompletion(context_, kAbortWaitMs, kAbortWaitPolls, nullptr, nullptr, nullptr, nullptr,
                                          0);
            BlockWriteJob::Away away(job);
            reportMessage(sd, kOrigin, 1, kUserAborted, {});
            return false;
        }
        job.address += toWrite;
    }
    writeSeconds_ += static_cast<double>(tavu::win32::currentTimeMicros() / 1000000 - started);
    if (buffer->HasFailed()) {
        BlockWriteJob::Away away(job);
        reportMessage(sd, kOrigin, 1, kBufferSourceFailed, {});
        return false;
    }
    return true;
}

} // namespace orbx

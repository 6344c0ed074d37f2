// The drive-status queries and the thread that answers them. A query posts a request and
// waits for the reply up to its time limit; the thread probes the drive once per request and
// leaves the sample for the query to copy. The probe talks to the driver, whose sense data,
// transfer buffer and request event every command of the drive shares, so it runs only while
// the thread holds the drive's lock; the queries do not take that lock and so answer in time
// even while another thread's command keeps the drive busy.
#include "disc/CCDWriter_Impl.h"

#include "driver/DriverContext.h"
#include "tavu/win32/clock.h"

namespace orbx {

namespace {

constexpr std::int32_t kBusy = 2;
constexpr std::int32_t kNotReady = 1;
constexpr double kNoAnswer = -1.0;

// Milliseconds of the library's clock, wrapping as a 32-bit timer does.
std::uint32_t nowMs() { return static_cast<std::uint32_t>(tavu::win32::currentTimeMicros() / 1000); }

std::int32_t elapsed(std::uint32_t later, std::uint32_t earlier) { return static_cast<std::int32_t>(later - earlier); }

HANDLE orInvalid(HANDLE handle) { return handle ? handle : INVALID_HANDLE_VALUE; }

} // namespace

void CCDWriter_Impl::CreateStatusSyncObjects()
{
    if (stopEvent_ == INVALID_HANDLE_VALUE)
        stopEvent_ = orInvalid(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (replySemaphore_ == INVALID_HANDLE_VALUE)
        replySemaphore_ = orInvalid(CreateSemaphoreW(nullptr, 0, 1, nullptr));
    if (requestSemaphore_ == INVALID_HANDLE_VALUE)
        requestSemaphore_ = orInvalid(CreateSemaphoreW(nullptr, 0, 1, nullptr));
}

// A sample at least timeoutMs old is asked for again while the time limit lasts; when the
// limit runs out the last copied sample stands. A reply that a timed-out query left behind
// is taken away before the next request, so that no query answers with an older probe.
void CCDWriter_Impl::GetDriveStatus(DriveStatus* out, std::int32_t timeoutMs)
{
    if (!out)
        return;
    // The probe needs the drive's lock, which this thread keeps from it until it returns.
    if (objectLock_.heldByCallingThread()) {
        out->state = kBusy;
        out->percent = kNoAnswer;
        return;
    }
    EnterCriticalSection(&queryLock_);
    if (!context_) {
        out->state = kNotReady;
        out->percent = kNoAnswer;
        LeaveCriticalSection(&queryLock_);
        return;
    }
    const DWORD waitMs = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0;
    const std::uint32_t start = nowMs();
    for (;;) {
        std::uint32_t replyTime = 0, sampleTime = 0;
        if (statusThread_ == INVALID_HANDLE_VALUE) {
            CreateStatusSyncObjects();
            HANDLE thread = nullptr;
            if (stopEvent_ != INVALID_HANDLE_VALUE && replySemaphore_ != INVALID_HANDLE_VALUE &&
                requestSemaphore_ != INVALID_HANDLE_VALUE)
                thread = CreateThread(nullptr, 0, driveStatusThread, this, CREATE_SUSPENDED, &statusThreadId_);
            if (thread) {
                statusThread_ = thread;
                ResumeThread(thread);
            }
        }
        if (statusThread_ == INVALID_HANDLE_VALUE) {
            out->state = kNotReady;
            out->percent = kNoAnswer;
        } else {
            WaitForSingleObject(replySemaphore_, 0);
            ReleaseSemaphore(requestSemaphore_, 1, nullptr);
            if (WaitForSingleObject(replySemaphore_, waitMs) != WAIT_OBJECT_0) {
                out->state = kBusy;
                out->percent = kNoAnswer;
            } else {
                EnterCriticalSection(&statusLock_);
                *out = statusSample_;
                sampleTime = sampleTime_;
                replyTime = nowMs();
                LeaveCriticalSection(&statusLock_);
            }
        }
        if (elapsed(replyTime, sampleTime) < timeoutMs || elapsed(nowMs(), start) >= timeoutMs)
            break;
    }
    LeaveCriticalSection(&queryLock_);
}

DWORD WINAPI CCDWriter_Impl::driveStatusThread(void* drive)
{
    static_cast<CCDWriter_Impl*>(drive)->runStatusThread();
    return 0;
}

// Ends when the stop event comes first, whether it waits for a request or for the lock.
void CCDWriter_Impl::runStatusThread()
{
    for (;;) {
        const HANDLE wake[2] = {stopEvent_, requestSemaphore_};
        if (WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return;
        if (!objectLock_.enterUnless(stopEvent_))
            return;
        DriveStatus status{};
        status.state = kNotReady;
        status.percent = kNoAnswer;
        if (context_ && driver_.waitForCompletion)
            driver_.waitForCompletion(context_, 0, 1, nullptr, nullptr, &status, nullptr, 0);
        EnterCriticalSection(&statusLock_);
        sampleTime_ = nowMs();
        statusSample_ = status;
        LeaveCriticalSection(&statusLock_);
        ReleaseSemaphore(replySemaphore_, 1, nullptr);
        // Left only now: whoever enters the lock next finds the reply posted.
        objectLock_.leave();
    }
}

} // namespace orbx

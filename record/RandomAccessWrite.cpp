/*
 * Carries one in-place write from the first checks to the final message. The image's single track
 * must start where the disc's single track does; after that the speed, the formatting, the buffer,
 * the fragment source and the read-ahead image are set up, each step relying on the ones before.
 * The read-ahead image is prefilled before the write thread starts, and from then on this thread
 * fills while the other drains. The two meet in a WriteThreadContext on the caller's stack, whose
 * result decides whether the disc is read again and which message closes the write.
 */
#include "record/RandomAccessWrite.h"

#include "core/CBoostPriority.h"
#include "orbx/IBuffer.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "core/Win32.h"
#include "orbx/DriveExports.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IRADisc.h"
#include "orbx/ITrack.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "image/SessionImages.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "record/AreaFormatting.h"
#include "record/WriteThread.h"

#include <process.h>

#include <algorithm>
#include <limits>

namespace orbx {

namespace {

enum : std::int32_t {
    kWritingOn = 77,
    kPrebufferingCompleted = 75,
    kMemoryAllocationFailed = -120,
    kNoError = 0,
    kWriteFailed = -43,
};
constexpr std::int32_t kOrigin = 1, kKindClosing = 0, kKindError = 1, kKindStatus = 2;
constexpr std::int32_t kUserDataReadMode = 4;
constexpr std::uint32_t kHighPriorityClass = 0x80;
constexpr std::int32_t kThreadPriorityHighest = 2;

// Without options each key reads as 0, which means, for example, no eject after the write.
std::int32_t option(IOptions* options, OptionKey key)
{
    return options ? options->GetValue(keyNumber(key)) : 0;
}

bool hasOption(IOptions* options, OptionKey key) { return options && options->HasValue(keyNumber(key)); }

// The descriptor of the image's only session, null when the image has more or none.
Ref<ISessionDescriptor> onlySession(const RandomAccessWrite& job)
{
    // When both views are given, the sessioned one supplies the descriptor, although the data is
    // later taken from the fragmented one.
    if (job.sessioned) {
        if (job.sessioned->GetSessionCount() != 1)
            return {};
        Ref<ISessionData> data = Ref<ISessionData>::adopt(job.sessioned->GetSessionData(0));
        return data ? Ref<ISessionDescriptor>::adopt(data->GetDescriptor()) : nullptr;
    }
    if (!job.fragmented || job.fragmented->GetSessionCount() != 1)
        return {};
    return Ref<ISessionDescriptor>::adopt(job.fragmented->GetSessionDescriptor(0));
}

// A session without a descriptor counts as a mismatch; a source without sessions passes.
bool allUserData(IFragmentedDiscImage* source)
{
    const std::int32_t sessions = source->GetSessionCount();
    for (std::int32_t i = 0; i < sessions; ++i) {
        Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(source->GetSessionDescriptor(i));
        if (!d || d->GetReadMode() != kUserDataReadMode)
            return false;
    }
    return true;
}

void clearDiscCache(ICDWriter* drive) { ORBX_ClearDiscCacheByDrive(drive); }

// The data phase: the write thread drains the read-ahead image while this thread fills its
// buffer, both at raised priority. False when the thread cannot be started.
bool runWithWriteThread(IBufferingFragmentedDiscImage* readAhead, WriteThreadContext& context)
{
    CBoostPriority boost(kHighPriorityClass, kThreadPriorityHighest);
    unsigned threadId = 0;
    const auto thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, WriteThreadEntry, &context, 0, &threadId));
    if (!thread)
        return false;
    readAhead->RunFillLoop();
    // Must be set after the fill loop returns and before the wait. The write thread, once done,
    // repeats Stop every millisecond until it sees this flag, so a Stop that comes before the loop
    // has begun is followed by others. With the wait placed first, both threads would wait for
    // each other.
    context.fillEnded = true;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return true;
}

} // namespace

bool WriteRandomAccess(const RandomAccessWrite& job, Ref<IBufferingFragmentedDiscImage>& readAhead)
{
    ICDR* disc = job.disc;
    if (!disc || !job.drive || disc->GetTrackCount() != 1)
        return false;
    Ref<ISessionDescriptor> descriptor = onlySession(job);
    if (!descriptor || descriptor->GetTrackCount() != 1)
        return false;
    Ref<ITrack> track = Ref<ITrack>::adopt(disc->GetTrack(0));
    if (!track || track->GetStart() != static_cast<std::int64_t>(descriptor->GetTrackStart(0)))
        return false;
    Ref<IRADisc> view = queryAs<IRADisc>(track.get(), iid::Disc);
    if (!view)
        return false;
    Ref<IStatusDevice> sd = queryAs<IStatusDevice>(job.drive, iid::StatusDevice);

    // A speed given in KB/s wins; otherwise the X speed is converted for the disc type.
    const std::int32_t wspeed =
        hasOption(job.options, OptionKey::WriteSpeedKBS)
            ? option(job.options, OptionKey::WriteSpeedKBS)
            : static_cast<std::int32_t>(ORBX_XSpeedToKBSSpeed(option(job.options, OptionKey::WriteSpeed), job.discType));
    view->SetWriteSpeed(wspeed);
    reportMessage(sd.get(), kOrigin, kKindStatus, kWritingOn,
                  {{"DT", PropertyType::Int, static_cast<std::uint32_t>(disc->GetDiscType())},
                   {"WSPEED", PropertyType::Int, static_cast<std::uint32_t>(wspeed)}});

    // A view that does not offer the area interface goes on without a formatting step.
    if (Ref<IRAArea> area = queryAs<IRAArea>(view.get(), iid::RAArea)) {
        if (!FormatAreaForImage(area.get(), descriptor->GetTrackLength(0), option(job.options, OptionKey::FormatMode),
                                sd.get()))
            return false;
    }

    // The buffer is counted in whole blocks and a remainder is dropped: 16 MiB of 2048-byte blocks
    // make 8192. A block size of zero gives zero blocks instead of a division by zero. The clamps
    // below keep 64-bit values from wrapping in the 32-bit parameters.
    const std::int64_t blockSize = static_cast<std::int64_t>(view->GetRABlockSize());
    const std::int64_t unit = static_cast<std::int64_t>(view->GetBlockingFactor());
    const std::int64_t blocks = blockSize > 0 ? job.bufferSize / blockSize : 0;
    constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
    Ref<IBuffer> buffer = Ref<IBuffer>::adopt(ORBX_CreateBuffer(
        sd.get(), static_cast<std::int32_t>(std::clamp<std::int64_t>(blocks, 0, kInt32Max)),
        static_cast<std::int32_t>(std::clamp<std::int64_t>(blockSize, 0, kInt32Max)),
        static_cast<std::int32_t>(std::clamp<std::int64_t>(unit, 0, kInt32Max)),
        static_cast<std::int32_t>(std::clamp<std::int64_t>(unit, 0, kInt32Max)), -1));
    if (!buffer)
        return false;
    // The write goes on: the prebuffering fails on a buffer without memory and ends it there.
    if (!buffer->HasMemory())
        reportMessage(sd.get(), kOrigin, kKindError, kMemoryAllocationFailed,
                      {{"BYTES", PropertyType::Int, static_cast<std::uint32_t>(blockSize * unit)}});

    Ref<IFragmentedDiscImage> source =
        job.fragmented ? Ref<IFragmentedDiscImage>(job.fragmented)
                       : Ref<IFragmentedDiscImage>::adopt(CreateUserDataFragmentSource(job.sessioned, sd.get()));
    if (!source || !allUserData(source.get())) {
        clearDiscCache(job.drive);
        return false;
    }

    readAhead = Ref<IBufferingFragmentedDiscImage>::adopt(
        CreateReadAheadImage(source.get(), buffer.get(), sd.get()));
    if (!readAhead)
        return false;
    // Locked before the prebuffering that SelectQueue does, so the failure branch below has to
    // unlock just as the normal path does, in both cases before the buffer reference is dropped.
    buffer->LockMemory();
    if (!readAhead->SelectQueue(0)) {
        buffer->UnlockMemory();
        buffer.reset();
        clearDiscCache(job.drive);
        return false;
    }
    reportMessage(sd.get(), kOrigin, kKindStatus, kPrebufferingCompleted, {});

    // The context gets bare pointers; the references held in this function keep the objects alive,
    // which suffices because runWithWriteThread returns only after a started thread has ended.
    WriteThreadContext context;
    context.image = readAhead.get();
    context.readAhead = readAhead.get();
    context.descriptor = descriptor.get();
    context.disc = view.get();
    context.statusDevice = sd.get();
    context.discType = job.discType;
    context.padAreaEnd = option(job.options, OptionKey::PadAreaEnd);
    // A thread that could not be started counts as a failed write and does not return here, so the
    // unlocking, the cache clearing, the tray release and the error message still follow.
    if (!runWithWriteThread(readAhead.get(), context))
        context.result = false;

    buffer->UnlockMemory();
    buffer.reset();
    const bool result = context.result;
    clearDiscCache(job.drive);
    // The disc object is the host's (GetTarget): it reads the written disc again, so that its
    // sessions and tracks are the new ones and it keeps answering.
    if (result) {
        disc->Detach();
        disc->Attach();
    }
    // Reached after good and failed writes alike, so a disc whose write failed is ejected too when
    // the option is set.
    job.drive->LockTray(false);
    if (option(job.options, OptionKey::EjectAfterWrite) != 0)
        job.drive->OpenTray();
    if (result)
        reportMessage(sd.get(), kOrigin, kKindClosing, kNoError, {});
    else
        reportMessage(sd.get(), kOrigin, kKindError, kWriteFailed, {});
    return result;
}

} // namespace orbx

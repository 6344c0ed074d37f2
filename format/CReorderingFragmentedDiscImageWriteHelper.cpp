/*
 * Copies a read-ahead image into a store, with filling and writing on two threads. Run starts the
 * worker, fills on the calling thread, and joins the worker before it looks at result_, the one
 * field the worker sets. The worker takes fragments by Next until the answer is something other
 * than an advance, places each by its start address and copies it in pieces; its final Stop ends
 * the filling.
 */
#include "format/CReorderingFragmentedDiscImageWriteHelper.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "core/MessageReport.h"
#include "core/Win32.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/ISessionDescriptor.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <process.h>

namespace orbx {

namespace {

constexpr std::int32_t kSaveProgress = 5;
// The worker polls for an abort with 1 and reports it as -56 ("User aborted process.").
constexpr std::int32_t kAbortPoll = 1;
constexpr std::int32_t kUserAborted = -56;

} // namespace

CReorderingFragmentedDiscImageWriteHelper::CReorderingFragmentedDiscImageWriteHelper(
    IBufferingFragmentedDiscImage* source, IStatusDevice* sd)
    : source_(source), statusDevice_(sd)
{
    if (source_) {
        Ref<ISessionDescriptor> first = Ref<ISessionDescriptor>::adopt(source_->GetSessionDescriptor(0));
        if (first)
            blockSize_ = first->GetBlockSize();
    }
}

CReorderingFragmentedDiscImageWriteHelper::~CReorderingFragmentedDiscImageWriteHelper() = default;

bool CReorderingFragmentedDiscImageWriteHelper::Run()
{
    // The queue is chosen before the worker exists. A block size of 0, left when there is no
    // source or no first session, gives nothing to compute positions with.
    if (!source_ || !statusDevice_ || blockSize_ <= 0 || !source_->SelectQueue(0))
        return false;
    HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, workerMain, this, 0, nullptr));
    if (!worker)
        return false;
    const bool filled = source_->RunFillLoop();
    // The join comes before result_ is read and before the caller can destroy this object, which
    // the worker uses up to its end.
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    return filled && result_;
}

unsigned __stdcall CReorderingFragmentedDiscImageWriteHelper::workerMain(void* self)
{
    static_cast<CReorderingFragmentedDiscImageWriteHelper*>(self)->WriteFragments();
    return 0;
}

void CReorderingFragmentedDiscImageWriteHelper::WriteFragments()
{
    bool ok = true;
    double progressBase = 0.0;
    IManager* manager = ProjectManager();
    tavu::P<tavu::IMemoryBlock> buffer;
    // One buffer serves for the whole run; 64 blocks of 2352 bytes make 150528 bytes.
    if (manager)
        buffer = manager->GetMemoryManager()->allocate(static_cast<std::int32_t>(kPieceBlocks * blockSize_));
    else
        ok = false;

    std::int32_t answer = kNextRefused;
    while (ok) {
        answer = source_->Next(-1);
        if (answer != kNextAdvanced)
            break;
        Ref<IDiscImageFragment> fragment = Ref<IDiscImageFragment>::adopt(source_->GetCurrentFragment());
        Ref<IBlockReadStream> stream =
            fragment ? Ref<IBlockReadStream>::adopt(fragment->GetStream()) : Ref<IBlockReadStream>();
        if (!stream) {
            ok = false;
            break;
        }
        const std::int64_t start = fragment->GetStart();
        const auto count = static_cast<std::int64_t>(stream->GetBlockCount());
        const std::int64_t end = start + count;
        const double weight = fragment->GetWeight();

        // The store is grown to the fragment's end before the seek, so that a fragment ahead of
        // the others has bytes to land on.
        ok = EnsureSize(end * blockSize_) && Seek(start * blockSize_);
        for (std::int64_t at = start; ok && at < end;) {
            const std::int64_t n = end - at < kPieceBlocks ? end - at : kPieceBlocks;
            const auto bytes = static_cast<std::uint64_t>(n * blockSize_);
            // A stream that comes short without saying so would leave stale bytes of the
            // previous piece in the store.
            const std::uint64_t got = stream->Read(buffer->getData(), static_cast<std::uint64_t>(n));
            if (stream->HasFailed() || got != bytes)
                ok = false;
            if (!Write(buffer->getData(), bytes))
                ok = false;
            at += n;
            // count is above 0 here, as an empty fragment does not enter the loop. With a weight
            // of 0.5 on a base of 0.25, half the fragment written reports 50.
            const double fraction = static_cast<double>(at - start) / static_cast<double>(count);
            statusDevice_->SetProgress(kSaveProgress, static_cast<std::int32_t>((weight * fraction + progressBase) * 100.0));
            if (statusDevice_->IsAborted(kAbortPoll)) {
                reportMessage(statusDevice_.get(), 1, 1, kUserAborted, {});
                ok = false;
            }
        }
        progressBase += weight;
    }
    source_->Stop();
    // ok alone is not enough: it is still true when Next gives up for another reason than the end
    // of the queue.
    result_ = ok && answer == kNextEnded;
}

} // namespace orbx

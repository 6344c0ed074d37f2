#pragma once
// The read-ahead image between a fragmented image and the random-access write: one filler
// reads the data of all source fragments in order into a transfer buffer, while the consumer
// takes the buffered fragments one after the other and reads their blocks out of the buffer.
// Fragment k + 1 is handed out only after fragment k's stream has delivered its last block,
// since its blocks follow k's in the ring. The queue and the hand-over flag are guarded by one
// lock that is never held while the buffer is stopped or filled, nor while Next pauses.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IBuffer.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IDiscImageFragment.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace orbx {

class CBufferingFragmentedDiscImage
    : public CThreadSafeInterface_Impl<IBufferingFragmentedDiscImage, iid::BufferingFragmentedDiscImage> {
public:
    // How long the consumer pauses between looks at the queue.
    static constexpr std::uint32_t kPollMs = 5;

    // Takes references on source and buffer; sd null: the library's default status device.
    CBufferingFragmentedDiscImage(IFragmentedDiscImage* source, IBuffer* buffer, IStatusDevice* sd);

    // 0, 84, 158 and 164.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    // Forwarded to the source.
    IInterface* GetBaseDiscId() override;
    IInterface* GetDiscTypeName() override;
    IInterface* GetDiscCategoryName() override;
    bool HasBaseDiscChanged() override;
    std::int32_t GetSessionCount() override;
    ISessionDescriptor* GetSessionDescriptor(std::int32_t i) override;
    bool GetImageFlag() override;
    bool IsRereadable() override;
    bool GetSecondImageFlag() override;

    // Resets the buffer and drops what was queued. Queue 0 makes the buffer's source the
    // stream over the source's fragments and fills the buffer once on the calling thread
    // (fill level in percent on progress channel 9); false when that fill fails or the
    // source refuses the queue. Other queues are the source's own.
    bool SelectQueue(std::int32_t queue) override;
    // Queue 0: kNextAdvanced once a buffered fragment is there and the previous one has been
    // read to its end; kNextEnded once the buffer is exhausted; kNextRefused when the buffer
    // has failed and nothing buffered is left; kNextTimedOut after the time-out. Pauses
    // kPollMs at a time. Other queues: the source's Next.
    std::int32_t Next(std::int32_t timeoutMs) override;
    IDiscImageFragment* GetCurrentFragment() override;
    IDiscImageVerifier* GetCurrentVerifier() override;
    bool RunFillLoop() override;
    void Stop() override;

    // The consumer has read the fragment handed out last to its end.
    virtual void MarkFragmentDone();
    // Queues a buffered fragment of blockCount blocks, whose data the filler puts into the
    // buffer next.
    virtual void AddBufferedFragment(std::int64_t start, std::uint64_t blockCount, std::int32_t kind, double weight);

protected:
    ~CBufferingFragmentedDiscImage() override;

private:
    class CBlockReadStream;
    using Guard = std::lock_guard<std::mutex>;

    static void onSourceFragment(void* context, IDiscImageFragment* fragment);
    void dropQueued();

    std::mutex lock_;
    Ref<IBuffer> buffer_;
    Ref<IFragmentedDiscImage> source_;
    Ref<IStatusDevice> statusDevice_;
    std::atomic<std::int32_t> selectedQueue_{-1};
    std::deque<Ref<IDiscImageFragment>> readAhead_;
    bool ready_ = false;
    Ref<IDiscImageFragment> current_;
};

} // namespace orbx

#include "image/CBufferingFragmentedDiscImage.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImageStream.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/win32/clock.h"
#include "tavu/win32/sleep.h"

#include <algorithm>
#include <limits>

namespace orbx {

namespace {

// The channel on which the first fill reports the buffer's level.
constexpr std::uint32_t kPrefillProgressChannel = 9;
// Blocks that Skip reads and drops at a time.
constexpr std::uint64_t kSkipChunkBlocks = 256;

std::uint32_t nowMs() { return static_cast<std::uint32_t>(tavu::win32::currentTimeMicros() / 1000); }

} // namespace

// One buffered fragment's blocks, read once out of the transfer buffer by the consumer only
// (no lock). Its end tells the owner that the next fragment's blocks come next.
class CBufferingFragmentedDiscImage::CBlockReadStream final
    : public CThreadSafeInterface_Impl<IBlockReadStream, iid::BlockReadStream> {
public:
    CBlockReadStream(CBufferingFragmentedDiscImage* owner, IBuffer* buffer, std::uint64_t blockCount)
        : owner_(owner), buffer_(buffer), blockCount_(blockCount)
    {
    }

    void* QuerySource(std::int32_t) override { return nullptr; }
    std::uint64_t GetBlockSize() override { return static_cast<std::uint64_t>(buffer_->GetBlockSize()); }
    std::uint64_t GetBlockCount() override { return blockCount_; }
    std::uint64_t GetSizeInBytes() override { return GetBlockSize() * blockCount_; }
    // The blocks have left the ring once read.
    bool Rewind() override { return false; }
    // Waits for the filler while the ring holds too little. Returns the bytes of the blocks
    // delivered, 0 once the buffer failed or ran dry before the stream's end (then failed).
    std::uint64_t Read(void* destination, std::uint64_t blocks) override;
    // Reads and drops; false when blocks passes the end or the stream failed.
    bool Skip(std::uint64_t blocks) override;
    bool IsEOF() override { return HasFailed() || position_ == blockCount_; }
    bool HasFailed() override { return failed_ || buffer_->HasFailed(); }
    bool IsReadable() override { return !failed_; }
    std::uint64_t GetPosition() override { return position_; }
    std::uint64_t GetPositionInBytes() override { return GetBlockSize() * position_; }
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }

    // A stream of no blocks is delivered as soon as it is handed out.
    void markDelivered() { doneReported_ = true; }

private:
    ~CBlockReadStream() override = default;

    void reportEnd()
    {
        if (IsEOF() && !doneReported_) {
            doneReported_ = true;
            owner_->MarkFragmentDone();
        }
    }

    CBufferingFragmentedDiscImage* owner_;  // no reference: the owner holds the fragment
    Ref<IBuffer> buffer_;
    bool failed_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t blockCount_;
    bool doneReported_ = false;
};

std::uint64_t CBufferingFragmentedDiscImage::CBlockReadStream::Read(void* destination, std::uint64_t blocks)
{
    const std::uint64_t blockSize = GetBlockSize();
    auto* out = static_cast<unsigned char*>(destination);
    std::uint64_t left = std::min(blocks, blockCount_ - position_);
    std::uint64_t delivered = 0;
    for (bool firstPass = true; left > 0; firstPass = false) {
        if (HasFailed())
            break;
        if (buffer_->IsExhausted() || buffer_->HasFailed()) {
            failed_ = true;
            reportEnd();
            return 0;
        }
        if (!firstPass)
            buffer_->WaitForData();
        const auto wanted = static_cast<std::int32_t>(std::min<std::uint64_t>(left, std::numeric_limits<std::int32_t>::max()));
        buffer_->SetMaxReadBlocks(wanted);
        std::int32_t copied = 0;
        if (!buffer_->Read(out, &copied) || copied < 0)
            return 0;
        const auto n = static_cast<std::uint64_t>(copied);
        out += n * blockSize;
        left -= n;
        position_ += n;
        delivered += n;
    }
    reportEnd();
    return HasFailed() ? 0 : delivered * blockSize;
}

bool CBufferingFragmentedDiscImage::CBlockReadStream::Skip(std::uint64_t blocks)
{
    if (blocks > blockCount_ - position_)
        return false;
    const std::uint64_t blockSize = GetBlockSize();
    const std::uint64_t chunk = std::min(kSkipChunkBlocks, blocks);
    if (chunk == 0)
        return !HasFailed();
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager)
        return false;
    tavu::P<tavu::IMemoryBlock> scratch = manager->GetMemoryManager()->allocate(static_cast<std::int32_t>(chunk * blockSize));
    std::uint64_t left = blocks;
    while (left > 0 && !IsEOF()) {
        const std::uint64_t n = std::min(chunk, left);
        if (Read(scratch->getData(), n) == 0)
            break;
        left -= n;
    }
    return !HasFailed();
}

CBufferingFragmentedDiscImage::CBufferingFragmentedDiscImage(IFragmentedDiscImage* source, IBuffer* buffer,
                                                             IStatusDevice* sd)
    : buffer_(buffer), source_(source),
      statusDevice_(sd ? Ref<IStatusDevice>(sd) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice()))
{
}

CBufferingFragmentedDiscImage::~CBufferingFragmentedDiscImage()
{
    // The buffer may outlive this image; the stream it was given calls back into it.
    if (selectedQueue_ == 0 && buffer_)
        buffer_->Reset();
}

bool CBufferingFragmentedDiscImage::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    if (interfaceNumber == iid::DiscImage || interfaceNumber == iid::FragmentedDiscImage) {
        *out = static_cast<IFragmentedDiscImage*>(this);
        AddRef();
        return true;
    }
    return CThreadSafeInterface_Impl::QueryInterface(interfaceNumber, out);
}

IInterface* CBufferingFragmentedDiscImage::GetBaseDiscId() { return source_->GetBaseDiscId(); }
IInterface* CBufferingFragmentedDiscImage::GetDiscTypeName() { return source_->GetDiscTypeName(); }
IInterface* CBufferingFragmentedDiscImage::GetDiscCategoryName() { return source_->GetDiscCategoryName(); }
bool CBufferingFragmentedDiscImage::HasBaseDiscChanged() { return source_->HasBaseDiscChanged(); }
std::int32_t CBufferingFragmentedDiscImage::GetSessionCount() { return source_->GetSessionCount(); }
ISessionDescriptor* CBufferingFragmentedDiscImage::GetSessionDescriptor(std::int32_t i)
{
    return source_->GetSessionDescriptor(i);
}
bool CBufferingFragmentedDiscImage::GetImageFlag() { return source_->GetImageFlag(); }
bool CBufferingFragmentedDiscImage::IsRereadable() { return source_->IsRereadable(); }
bool CBufferingFragmentedDiscImage::GetSecondImageFlag() { return source_->GetSecondImageFlag(); }
IDiscImageVerifier* CBufferingFragmentedDiscImage::GetCurrentVerifier() { return source_->GetCurrentVerifier(); }

void CBufferingFragmentedDiscImage::dropQueued()
{
    Guard g(lock_);
    readAhead_.clear();
    current_.reset();
    ready_ = false;
}

bool CBufferingFragmentedDiscImage::SelectQueue(std::int32_t queue)
{
    selectedQueue_ = queue;
    // Stopping waits for a filler, which may be adding a fragment under the lock.
    buffer_->Reset();
    dropQueued();
    if (!source_->SelectQueue(queue))
        return false;
    {
        Guard g(lock_);
        ready_ = true;
    }
    if (queue != 0)
        return true;
    auto stream = Ref<IWeakReadStream>::adopt(
        new CFragmentedDiscImageStream(source_.get(), statusDevice_.get(), &onSourceFragment, this));
    buffer_->AddWeakReadStream(stream.get(), BufferSourceFlags::BlockAligned);
    return buffer_->Fill(nullptr, kPrefillProgressChannel);
}

void CBufferingFragmentedDiscImage::onSourceFragment(void* context, IDiscImageFragment* fragment)
{
    auto* self = static_cast<CBufferingFragmentedDiscImage*>(context);
    auto stream = Ref<IBlockReadStream>::adopt(fragment->GetStream());
    self->AddBufferedFragment(fragment->GetStart(), stream ? stream->GetBlockCount() : 0, fragment->GetKind(),
                              fragment->GetWeight());
}

void CBufferingFragmentedDiscImage::AddBufferedFragment(std::int64_t start, std::uint64_t blockCount,
                                                        std::int32_t kind, double weight)
{
    auto stream = Ref<CBlockReadStream>::adopt(new CBlockReadStream(this, buffer_.get(), blockCount));
    auto fragment =
        Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(start, stream.get(), kind | kFragmentReadOnce, weight));
    Guard g(lock_);
    readAhead_.push_back(std::move(fragment));
}

void CBufferingFragmentedDiscImage::MarkFragmentDone()
{
    Guard g(lock_);
    ready_ = true;
}

std::int32_t CBufferingFragmentedDiscImage::Next(std::int32_t timeoutMs)
{
    if (selectedQueue_ != 0)
        return source_->Next(timeoutMs);
    const std::uint32_t began = nowMs();
    for (;;) {
        const std::uint32_t t = nowMs();
        {
            Guard g(lock_);
            if (ready_) {
                current_.reset();
                if (!readAhead_.empty()) {
                    current_ = std::move(readAhead_.front());
                    readAhead_.pop_front();
                    auto stream = Ref<IBlockReadStream>::adopt(current_->GetStream());
                    // Nothing will be read from a fragment of no blocks, so nothing would
                    // tell its end: the next one may follow at once.
                    if (stream->GetBlockCount() == 0)
                        static_cast<CBlockReadStream*>(stream.get())->markDelivered();
                    else
                        ready_ = false;
                    return kNextAdvanced;
                }
                // A source that failed between two fragments leaves no stream to fail, and
                // its last fragment's data may never have reached the ring: not an end.
                if (buffer_->HasFailed())
                    return kNextRefused;
                if (buffer_->IsExhausted())
                    return kNextEnded;
            }
        }
        tavu::win32::sleep(kPollMs);
        if (timeoutMs != -1 && static_cast<std::uint32_t>(timeoutMs) <= t - began)
            return kNextTimedOut;
    }
}

IDiscImageFragment* CBufferingFragmentedDiscImage::GetCurrentFragment()
{
    Guard g(lock_);
    return Ref<IDiscImageFragment>(current_).detach();
}

bool CBufferingFragmentedDiscImage::RunFillLoop() { return buffer_->FillOnCallingThread(0xFFFFFFFFu); }

void CBufferingFragmentedDiscImage::Stop() { buffer_->Stop(); }

} // namespace orbx

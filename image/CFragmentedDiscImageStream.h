#pragma once
// The bytes of all fragments of a fragmented image, in queue order, read once front to
// back. The stream consumes the image's fragment queue: it calls Next(-1) for each next
// fragment. A refusal of the producer, or a fragment that is not there, fails the stream.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/IReadStream.h"
#include "orbx/IWeakReadStream.h"

namespace orbx {

class IDiscImageFragment;

// Told of each fragment before its first byte is read. The fragment carries no reference.
using FragmentCallback = void (*)(void* context, IDiscImageFragment* fragment);

class CFragmentedDiscImageStream : public CThreadSafeInterface_Impl<IWeakReadStream, iid::WeakReadStream> {
public:
    // Takes a reference on the image and the status device; callback may be null.
    CFragmentedDiscImageStream(IFragmentedDiscImage* image, IStatusDevice* sd, FragmentCallback callback,
                               void* context);

    // Up to length bytes, from as many fragments as it takes; fewer only at the end or after
    // a failure.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // Bytes of the current fragment only.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // May wait for the producer's next fragment.
    bool IsEOF() override;
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    bool CanRewind() override { return false; }
    bool Rewind() override { return false; }
    std::uint64_t GetSize() override { return kUnknownSize; }
    bool CanVerify() override { return false; }
    bool CreateVerifier(IVerifier** out) override;
    double GetProgress() override { return -1.0; }

protected:
    ~CFragmentedDiscImageStream() override = default;

private:
    // Makes a fragment with bytes left current; false at the end or after a failure.
    bool advance();
    void stop(bool failed);

    Ref<IFragmentedDiscImage> image_;
    Ref<IStatusDevice> statusDevice_;
    FragmentCallback callback_;
    void* context_;
    Ref<IReadStream> current_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
    bool ended_ = false;
};

} // namespace orbx

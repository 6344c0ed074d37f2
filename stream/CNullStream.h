#pragma once
// A byte stream of a x b zero bytes, written straight into the reader's buffer. It never
// fails; past-the-end ReadExact and Skip report -21.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class IStatusDevice;

class CNullStream final : public TReadStreamImpl<CThreadSafeInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    // Size a x b; the product is cut at 2^64 - 1 rather than wrapped.
    CNullStream(IStatusDevice* sd, std::uint64_t a, std::uint64_t b);

    // Cut to what remains; never less otherwise.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // Past the end: -21, false, nothing changes.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // Past the end: -21, false, nothing changes.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    bool Rewind() override;
    bool IsReadable() override;

private:
    bool fits(std::uint32_t length) const { return length <= size_ - position_; }

    Ref<IStatusDevice> statusDevice_;
    std::uint64_t position_ = 0;
    std::uint64_t size_;
};

} // namespace orbx

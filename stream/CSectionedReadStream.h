#pragma once
// The bytes [offset, offset + length) of another byte stream. The source is positioned
// again before every operation, so several sections may share one source as long as they
// are not read at the same time. Its failed state is sticky for the object's life.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class IStatusDevice;

class CSectionedReadStream final : public TReadStreamImpl<CInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    CSectionedReadStream(IStatusDevice* sd, IReadStream* source, std::uint64_t offset, std::uint64_t length);

    // At most what is left of the section; fewer when the source ends first, which is no
    // failure. A failed repositioning fails the stream and answers 0.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // At the section's end, or where the source ends before it.
    bool IsEOF() override;
    // The stream's own failure or the source's.
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // Past the section's end (or after a failed repositioning): false, and the stream
    // fails. A refusal of the source answers false without failing it.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // As ReadExact.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    // The source's Rewind; the failed state stays.
    bool Rewind() override;
    bool IsReadable() override;

private:
    bool seek();
    template <class Op> std::uint32_t read(void* buffer, std::uint32_t length, Op op);
    template <class Op> bool exact(std::uint32_t length, Op op);
    std::uint64_t position() const { return absolute_ - offset_; }

    Ref<IStatusDevice> statusDevice_;
    Ref<IReadStream> source_;
    bool failed_ = false;
    std::uint64_t offset_;
    std::uint64_t length_;
    std::uint64_t absolute_;
    std::uint64_t end_;
};

} // namespace orbx

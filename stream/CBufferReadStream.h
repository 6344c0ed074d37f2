#pragma once
// A byte stream over a block of memory that it never writes. With a release function the
// stream owns the memory and hands it to that function once, when the last reference
// goes; without one the memory stays the caller's and must outlive the stream.
#include "core/CThreadSafeInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class IStatusDevice;

using BufferRelease = void (*)(const void* data);

class CBufferReadStream final
    : public TReadStreamImpl<CThreadSafeInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    CBufferReadStream(IStatusDevice* sd, const void* data, std::uint32_t size, BufferRelease release);

    // Cut to what remains; never less otherwise.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // Past the end: false without a message; nothing changes.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // Past the end: false without a message; nothing changes.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    bool Rewind() override;
    bool IsReadable() override;

private:
    ~CBufferReadStream() override;

    Ref<IStatusDevice> statusDevice_;
    const unsigned char* data_;
    std::uint32_t position_ = 0;
    std::uint32_t size_;
    BufferRelease release_;
};

} // namespace orbx

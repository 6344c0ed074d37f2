#pragma once
// A read-ahead buffer with its own filler thread in front of a byte stream: the transfer
// buffer reads the source into a ring of the chosen size on its thread while the owner
// takes the data out, straight from the ring into the caller's buffer. While the filler
// runs nobody else may use the source.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/CReadAhead.h"
#include "orbx/IThreadedReadStream.h"

namespace orbx {

class IStatusDevice;

class CThreadBufferedReadStream final : public CInterface_Impl<IThreadedReadStream, iid::ThreadedReadStream> {
public:
    // A ring of bufferBytes bytes. When it cannot be had, -120 is reported through sd (the
    // default one when null) and the stream is failed from the start.
    CThreadBufferedReadStream(IStatusDevice* sd, IReadStream* source, std::uint32_t bufferBytes);

    // 0, 12, 144 and 163 all give this object.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    // Up to length bytes (cut to what remains), waiting for the filler as needed. The
    // first call starts the filler thread. Fewer only at the end or when the source
    // failed or came short: HasFailed then is true and later reads give 0 until Rewind.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // The same as Read.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // The source is exhausted and everything filled was taken out.
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // Read delivered exactly length bytes; nothing is checked first.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // Reads and drops the bytes (the filler owns the source); true when all were there.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    // Stops the filler, empties the buffer and rewinds the source; the next Read starts
    // again from byte 0. False when the source cannot rewind.
    bool Rewind() override;
    bool IsReadable() override;
    bool Prefill() override;

private:
    ~CThreadBufferedReadStream() override;

    CReadAhead readAhead_;
    Ref<IReadStream> source_;
    std::uint64_t position_ = 0;
    std::uint64_t size_;
};

} // namespace orbx

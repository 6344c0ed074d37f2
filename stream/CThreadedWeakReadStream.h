#pragma once
// A read-ahead buffer with its own filler thread in front of a weak stream, as the
// thread-buffered read stream is for byte streams. ReadSome never waits; Read sleeps in
// the buffer's wait until data come.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/CReadAhead.h"
#include "orbx/IThreadedWeakReadStream.h"

namespace orbx {

class IStatusDevice;

class CThreadedWeakReadStream final
    : public CInterface_Impl<IThreadedWeakReadStream, iid::ThreadedWeakReadStream> {
public:
    // A ring of bufferBytes bytes; when it cannot be had, -120 is reported through sd (the
    // default one when null) and the stream is failed from the start.
    CThreadedWeakReadStream(IStatusDevice* sd, IWeakReadStream* source, std::uint32_t bufferBytes);

    // 0, 161, 163 and 178 give this object.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;

    // Up to length bytes, waiting for the filler. Fewer only at the end or after a
    // failure of the source (HasFailed; later reads give 0 until Rewind).
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // What is ready now, possibly 0; starts the filler thread when it has not run.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    bool CanRewind() override;
    // Stops the filler, empties the buffer and rewinds the source.
    bool Rewind() override;
    // The source's size when the stream was made.
    std::uint64_t GetSize() override;
    bool CanVerify() override;
    bool CreateVerifier(IVerifier** out) override;
    double GetProgress() override;
    bool Prefill() override;
    bool StartReadAhead() override;
    void StopReadAhead() override;

private:
    ~CThreadedWeakReadStream() override;

    CReadAhead readAhead_;
    Ref<IWeakReadStream> source_;
    std::uint64_t position_ = 0;
    std::uint64_t size_;
};

} // namespace orbx

#pragma once
// The bytes of another byte stream with each pair exchanged: 16-bit samples stored with the
// high byte first, delivered in the low-byte-first order of CD audio. Pairs count from the
// source's byte 0, whatever the lengths of the reads; a last byte without a partner comes
// as it stands.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class CByteSwappedReadStream final : public TReadStreamImpl<CInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    explicit CByteSwappedReadStream(IReadStream* source);

    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ >= GetSize(); }
    bool HasFailed() override { return source_->HasFailed(); }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t interfaceNumber) override { return source_->QuerySource(interfaceNumber); }
    // Refused, nothing read, when fewer than length bytes remain.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override { return source_->GetSize(); }
    bool Rewind() override;
    bool IsReadable() override { return source_->IsReadable(); }

private:
    // The source is read in whole pairs; the second byte of a pair whose first was delivered
    // waits here.
    bool takePair(std::uint8_t* first);

    Ref<IReadStream> source_;
    std::uint64_t position_ = 0;
    bool hasCarry_ = false;
    std::uint8_t carry_ = 0;
};

} // namespace orbx

#pragma once
// A byte stream of known size whose source a callback creates at the first read-type call;
// Rewind hands the source back through the second callback and forgets it, so that the
// next use creates it again. The source's reference always goes back through that
// callback, never released here.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

namespace orbx {

class IStatusDevice;

class COnDemandStream final : public TReadStreamImpl<CInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    COnDemandStream(IStatusDevice* sd, OnDemandCreate create, OnDemandDestroy handBack, void* context,
                    std::uint64_t size);

    // The inner stream's answers; 0 and false when it cannot be created.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // The inner stream's; without one, true once it could not be created, until Rewind.
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    bool ReadExact(void* buffer, std::uint32_t length) override;
    bool Skip(std::uint32_t length) override;
    // The size given at construction.
    std::uint64_t GetSize() override;
    bool Rewind() override;
    bool IsReadable() override;

private:
    ~COnDemandStream() override;
    IReadStream* inner();

    Ref<IStatusDevice> statusDevice_;
    IReadStream* inner_ = nullptr;
    // The last call that needed the inner stream could not create it.
    bool unmade_ = false;
    OnDemandCreate create_;
    OnDemandDestroy handBack_;
    void* context_;
    std::uint64_t size_;
};

} // namespace orbx

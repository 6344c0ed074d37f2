#pragma once
// Several byte streams read one after the other; each part is rewound when the next one
// takes over. Its failed state is sticky for the object's life. Parts that read local files
// from their start are prefetched (stream/FilePrefetch.h) in their order while the parts
// before them are read, from the first read on until the end, a Rewind or the object's end.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"

#include <deque>
#include <memory>
#include <vector>

namespace orbx {

class FilePrefetch;
class IStatusDevice;
class PrefetchSlot;

class CConcatReadStream final : public TReadStreamImpl<CInterface_Impl<IReadStream, iid::ReadStream>> {
public:
    // Each of the count streams gets a reference; the size is the sum of their sizes now.
    CConcatReadStream(IStatusDevice* sd, IReadStream* const* streams, std::uint32_t count);
    ~CConcatReadStream() override;

    // Up to length bytes across the parts; a part that fails fails the stream, and the
    // bytes of the parts before it are returned.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // At the size, or once the last part is at its end.
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // Past the end or short: false, and the stream fails (no message).
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // Past the end: false, and the stream fails (no message).
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    // Back to the first part; the failed state stays.
    bool Rewind() override;
    bool IsReadable() override;

private:
    bool nextPart();
    // Gives up the prefetches of the parts before the current one and offers the next parts'
    // files to the prefetch while its window has room.
    void prefetchAhead();
    void stopPrefetch();

    Ref<IStatusDevice> statusDevice_;
    std::vector<Ref<IReadStream>> parts_;
    IReadStream* current_ = nullptr;
    std::uint32_t next_ = 0;
    bool failed_ = false;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    std::unique_ptr<FilePrefetch> prefetch_;
    struct Offered {
        std::uint32_t part;
        std::shared_ptr<PrefetchSlot> slot;
    };
    std::deque<Offered> offered_;
    // The next part to look at for a file to prefetch.
    std::uint32_t scan_ = 0;
};

} // namespace orbx

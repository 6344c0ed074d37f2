#pragma once
// A local file as a stream of 8192-byte blocks. An image save reads its sources one after the
// other, each once from its start, so what a file costs beside its bytes is the stream's own
// calls: the file is opened once per pass, through the system cache (memory at any address
// is taken, and a file just written or read is not read from the disk again), and each
// request is one blocking read at the stream's position, without an event to make, reset and
// wait for. The file is opened on first use and closed at its end, on Rewind and after
// IsReadable; its size is taken again at each open. A chain that reads many files may have
// the first bytes of this one read ahead by its prefetch (stream/FilePrefetch.h): reads take
// them from memory, and the file is opened only for what lies past them, or when the
// prefetch did not get them. The stream is also the locator of the file it reads.
#include "core/CMultiInterface_Impl.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStreamLocator.h"

#include <memory>
#include <string>


namespace orbx {

class FilePrefetch;
class IStatusDevice;
class IString;
class PrefetchSlot;

class CFileBlockStream final : public CMultiInterface_Impl<IBlockReadStream, IReadStreamLocator> {
public:
    static constexpr std::uint32_t kBlockSize = 8192;
    // So that a chain of streams finds the files it may prefetch: the stream answers
    // kPrefetchable with itself (as its IBlockReadStream), a byte stream that reads one from
    // its start answers kPrefetchableBytes with itself and gives the file from its
    // QuerySource(kPrefetchable). Not interfaces of the published tables.
    static constexpr std::int32_t kPrefetchable = -101;
    static constexpr std::int32_t kPrefetchableBytes = -102;

    // file: an IString holding a local path, or an IReadStreamLocator whose full name is a
    // "file" URI. A file that can be neither measured nor opened leaves the stream failed
    // with -19.
    CFileBlockStream(IStatusDevice* sd, IInterface* file);
    // The same, with the local path of file already known to the caller, which measures it.
    CFileBlockStream(IStatusDevice* sd, IInterface* file, IString* path);


    void* QuerySource(std::int32_t interfaceNumber) override;
    std::uint64_t GetBlockSize() override;
    std::uint64_t GetBlockCount() override;
    std::uint64_t GetSizeInBytes() override;
    // Closes the file and clears the failed state; true.
    bool Rewind() override;
    // Whole blocks up to the end of the file. A failing request (-19) or a short one (-27)
    // fails the stream and the call answers 0, though the position keeps what earlier
    // requests of the call delivered. A request that takes more than 3 seconds from its
    // issue to its end is noticed (44).
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;
    // Refused with -21, nothing changed, when it would pass the block count; a skip into
    // the last block stops at the end of the file.
    bool Skip(std::uint64_t blocks) override;
    // True at the end and once failed.
    bool IsEOF() override;
    bool HasFailed() override;
    // Opens and closes the file; a file that cannot be opened fails the stream.
    bool IsReadable() override;
    std::uint64_t GetPosition() override;
    std::uint64_t GetPositionInBytes() override;
    std::uint64_t GetReadGranularity() override;

    // The source locator's, or for a path: no parent, and its "file:" URI as both names.
    IReadStreamLocator* GetParent() override;
    IString* GetName() override;
    IString* GetFullName() override;

    enum class Offered { Taken, Passed, Full };
    // Queues the file with the prefetch, unless the stream has begun reading or has
    // failed, holds no bytes or has a prefetch of its own (Passed); Full when the prefetch's
    // window has no room for it now. Its reads take the prefetched bytes when they come.
    Offered offerTo(FilePrefetch& prefetch, std::shared_ptr<PrefetchSlot>& slot);

private:
    // 0, 26 and kBlockSourceTakesAnyBuffer give the block stream, 31 the locator side.
    void* face(std::int32_t interfaceNumber) override;
    ~CFileBlockStream() override;

    // The local path of the source; null when it cannot be had.
    Ref<IString> fileName();
    // The wide form of that path, without a text object; false without one.
    bool widePath(std::wstring& path);
    bool ensureOpen();
    bool open();
    void close();
    std::uint64_t querySize();
    void measure(IString* name);
    bool atEnd() const { return position_ >= size_; }
    void fail(std::uint32_t windowsError);
    // Tells the host of a read of length bytes that took longer than a drive's or a network's
    // hiccup would.
    void reportIfSlow(std::int32_t seconds, std::uint32_t length);
    // The prefetched bytes from the file's start, or null (and no prefetch) when there are none.
    const void* prefetched(std::uint32_t& length);
    void dropPrefetch();

    std::uint64_t position_ = 0;
    // Where the handle's own file pointer stands; kNoPointer when it is not known.
    static constexpr std::uint64_t kNoPointer = ~std::uint64_t(0);
    std::uint64_t filePointer_ = kNoPointer;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    Ref<IInterface> source_;
    std::uint64_t size_ = 0;
    Ref<IStatusDevice> statusDevice_;
    bool failed_ = false;
    std::shared_ptr<PrefetchSlot> prefetch_;
    bool prefetchTaken_ = false;
};

} // namespace orbx

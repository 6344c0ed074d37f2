#pragma once
// A byte stream over a block stream, optionally a window of it (a start byte and a length).
// The source is always read in whole blocks: up to the buffer's capacity per request into a
// buffer aligned to the block size and locked in memory, so that an uncached file source
// can read straight into it; or, for a request that holds at least a buffer's worth of
// whole blocks from a block boundary, in one request straight into the caller's memory
// (when the source takes memory of any alignment, or the caller's is aligned as the buffer
// is), so that large reads pay for neither a copy nor a request per buffer. Skips become
// block skips of the source without reading. A buffer freed at the end or on Rewind is kept,
// locked, for the next stream that wants one of its size. The stream is also the locator of
// its source when the source is one.
#include "core/CMultiInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"


namespace orbx {

class IStatusDevice;

class CBlock2NormalReadStream final : public CMultiInterface_Impl<IReadStream, IReadStreamLocator> {
public:
    // length 0 means up to the source's end. The stream starts failed when the source
    // has failed or has no block size.
    CBlock2NormalReadStream(IStatusDevice* sd, IBlockReadStream* source, std::uint32_t bufferBlocks,
                            std::uint64_t startByte, std::uint64_t length);


    // Up to length bytes, refilling as often as needed; fewer only at the window's end or
    // after a failure, when the bytes of the steps before the failing one are returned.
    std::uint32_t Read(void* buffer, std::uint32_t length) override;
    // What the buffer holds, or one refill of it, or the whole blocks of a large request
    // read straight; 0 when that read fails.
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override;
    // True at the window's end and once failed.
    bool IsEOF() override;
    bool HasFailed() override;
    std::uint64_t GetPosition() override;
    void* QuerySource(std::int32_t interfaceNumber) override;
    // False without a message when failed or when fewer than length bytes remain.
    bool ReadExact(void* buffer, std::uint32_t length) override;
    // Past the window's end: -21, false, nothing changed.
    bool Skip(std::uint32_t length) override;
    std::uint64_t GetSize() override;
    // Back to the start byte with the failure cleared; the buffer is freed and the source
    // rewound, and positioned again by the next read.
    bool Rewind() override;
    bool IsReadable() override;

    IReadStreamLocator* GetParent() override;
    IString* GetName() override;
    IString* GetFullName() override;

private:
    // 0, 12 and 163 give the stream; 31 the locator side when the source answers 31.
    void* face(std::int32_t interfaceNumber) override;
    ~CBlock2NormalReadStream() override;

    std::uint32_t readStep(unsigned char* destination, std::uint32_t n);
    // The whole blocks that a step reads straight into the destination: none unless the
    // buffer is empty, the next byte starts a block, the destination is aligned as the
    // buffer is, and the request holds at least a buffer's worth of blocks; a multiple of
    // the source's read granularity when it has one.
    std::uint64_t directBlocks(const unsigned char* destination, std::uint32_t n) const;
    std::uint32_t readDirect(unsigned char* destination, std::uint64_t count);
    bool refill();
    bool allocateBuffer();
    void freeBuffer();
    void positionSource();
    void reset();
    bool atEnd() const { return position_ >= length_; }
    std::uint64_t remaining() const { return length_ - position_; }
    std::uint64_t available() const { return fill_ - readIndex_; }
    Ref<IReadStreamLocator> sourceLocator();

    Ref<IStatusDevice> statusDevice_;
    Ref<IBlockReadStream> source_;
    bool failed_;
    std::uint64_t startByte_;
    std::uint64_t startOffset_;
    std::uint64_t blockSize_;
    // What the address of memory read into straight from the source must be a multiple of.
    std::uint64_t alignment_;
    std::uint64_t length_;
    std::uint64_t position_ = 0;
    // The block of the source that its next read delivers, once positioned.
    std::uint64_t sourceBlock_ = 0;
    void* region_ = nullptr;
    std::uint64_t regionSize_ = 0;
    unsigned char* data_ = nullptr;
    std::uint64_t bufferBlocks_;
    std::uint64_t readIndex_ = 0;
    std::uint64_t fill_ = 0;
    // Bytes to drop at the front of the next refill: the part of a block before the
    // window's start or before a skip's target.
    std::uint64_t pendingOffset_;
    bool positioned_ = false;
};

} // namespace orbx

#pragma once
// The encoder "RAWENCODER": a constant-format sound stream becomes a byte read stream of its
// samples exactly as the stream delivers them (no header, no swapping, no padding). It lets
// the source work out its length first, so that the result's size is known from the start.
// Two layers: a block stream whose blocks are single sample frames, and over it the
// manager's byte adapter with a buffer of 256 blocks. No message, no last error.
#include "orbx/IEncoder.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/IBlockReadStream.h"

#include "tavu/IMemoryManager.h"

#include <cstdint>

namespace orbx {

class IConstFormatSoundStream;

class CRawEncoder_Impl final : public TAudioObject_Impl<CRawEncoder_Impl, IEncoder, iid::Encoder> {
public:
    class CBlockReadStream_Impl;

    // Blocks of the adapter's buffer.
    static constexpr std::uint32_t kBufferBlocks = 256;

    // The source's Prepare (reporting through progress), then the adapter over the frame
    // stream. Null when the source cannot be prepared, has no frame size, or no manager is
    // set for the audio side.
    IReadStream* Encode(IConstFormatSoundStream* source, void* progressContext,
                        SoundProgressCallback progress) override;                // slot 3
    const char* GetName() override { return "RAWENCODER"; }                      // slot 4
    // The raw encoder names no extension.
    const char* GetExtension(std::int32_t) override { return nullptr; }          // slot 5
    std::int32_t GetExtensionCount() override { return 0; }                      // slot 6
    void DeletingDestructor(std::uint32_t flags) override { destroy(flags); }    // slot 7

private:
    friend class TAudioObject_Impl<CRawEncoder_Impl, IEncoder, iid::Encoder>;
    ~CRawEncoder_Impl() = default;
};

// Blocks are sample frames of the source's format; the count is the source's size after
// Prepare over the frame size, rounded down. Answers 0 and 26; interlocked count.
class CRawEncoder_Impl::CBlockReadStream_Impl final
    : public TAudioObject_Impl<CBlockReadStream_Impl, IBlockReadStream, iid::BlockReadStream> {
public:
    // Takes a reference on source; frameBytes is not 0.
    CBlockReadStream_Impl(IConstFormatSoundStream* source, std::uint32_t frameBytes,
                          tavu::P<tavu::IMemoryManager> memory);

    void* QuerySource(std::int32_t) override { return nullptr; }                 // slot 3
    std::uint64_t GetBlockSize() override { return blockSize_; }                 // slot 4
    std::uint64_t GetBlockCount() override { return blockCount_; }               // slot 5
    std::uint64_t GetSizeInBytes() override { return sizeInBytes_; }             // slot 6
    // Failed afterwards exactly when the source's Rewind fails.
    bool Rewind() override;                                                      // slot 7
    // Reads the source until the blocks are full, its end or a failure; 0 on a failure. A
    // partial frame at the very end is delivered but not counted in the position.
    std::uint64_t Read(void* buffer, std::uint64_t blocks) override;             // slot 8
    // Reads through a scratch block 10 blocks at a time; false at the first short read.
    bool Skip(std::uint64_t blocks) override;                                    // slot 9
    bool IsEOF() override;                                                       // slot 10
    bool HasFailed() override;                                                   // slot 11
    bool IsReadable() override;                                                  // slot 12
    std::uint64_t GetPosition() override { return position_; }                  // slot 13
    std::uint64_t GetPositionInBytes() override { return GetBlockSize() * position_; }  // slot 14
    std::uint64_t GetReadGranularity() override { return kNoReadGranularity; }   // slot 15
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }     // slot 16

    static constexpr std::uint64_t kSkipStep = 10;

private:
    friend class TAudioObject_Impl<CBlockReadStream_Impl, IBlockReadStream, iid::BlockReadStream>;
    ~CBlockReadStream_Impl();

    IConstFormatSoundStream* source_;
    tavu::P<tavu::IMemoryManager> memory_;
    bool failed_ = false;
    std::uint64_t blockSize_;
    std::uint64_t blockCount_;
    std::uint64_t sizeInBytes_;
    std::uint64_t position_ = 0;
};

} // namespace orbx

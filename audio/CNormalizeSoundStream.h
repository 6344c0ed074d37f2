#pragma once
// What the two normalising streams share: a source of 16-bit samples held with one reference,
// a constant gain in 16.16 fixed point applied to every sample as it is read, and the slots
// that only forward to the source. The analysis pass that sets the gain is the derived
// class's. Counts are interlocked; a stream is read by one consumer at a time.
#include "orbx/IConstFormatSoundStream.h"
#include "tavu/P.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavu {
class IMemoryBlock;
}

namespace orbx {

class CNormalizeSoundStream : public IConstFormatSoundStream {
public:
    CNormalizeSoundStream(const CNormalizeSoundStream&) = delete;
    CNormalizeSoundStream& operator=(const CNormalizeSoundStream&) = delete;

    // The most bytes one Read takes from the source.
    static constexpr std::uint32_t kReadLimit = 65536;
    // The work buffer of Read and the scratch block of a pass.
    static constexpr std::uint32_t kWorkBytes = 131072;

    std::int32_t AddRef() override;                                              // slot 0
    std::int32_t Release() override;                                             // slot 1
    // 0, 10000 and 10004.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;      // slot 2
    // At most min(size, 65,536) bytes: the source's piece with the gain applied. False, with
    // the stream failed, when the source has failed before or during its Read; the source's
    // own answer is not consulted otherwise. A null buffer lets the piece pass unread.
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format) override;  // slot 3
    bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) override;        // slot 4
    // Clears the stream's own failure, also one set at construction.
    bool Rewind() override;                                                      // slot 5
    std::uint64_t GetDurationMs() override;                                      // slot 6
    std::uint64_t GetSize() override;                                            // slot 7
    bool Prepare(void* context, SoundProgressCallback progress) override;        // slot 8
    // Pass 0 measures the track and sets the gain; later passes do nothing and succeed.
    std::uint32_t GetPassCount() override;                                       // slot 10
    bool IsEnd() override;                                                       // slot 11
    bool HasFailed() override;                                                   // slot 12
    bool IsValid() override;                                                     // slot 13
    SoundFormat* GetFormat(SoundFormat* result) override;                        // slot 14

    std::int32_t gain() const { return gain_; }

    // out[i] = in[i] x gain >> 16, saturated to 16 bits; in and out may be the same.
    static void applyGain(const std::int16_t* in, std::int16_t* out, std::size_t count,
                          std::int32_t gain);

protected:
    // The scratch block of one pass: from the manager's memory manager when there is a
    // manager.
    class ScratchBlock {
    public:
        explicit ScratchBlock(std::uint32_t bytes);
        ~ScratchBlock();
        std::uint8_t* data() { return data_; }

    private:
        tavu::P<tavu::IMemoryBlock> block_;
        std::unique_ptr<std::uint8_t[]> own_;
        std::uint8_t* data_ = nullptr;
    };

    // Takes a reference on source. Failed from the start when the source has failed or its
    // samples are not 16-bit.
    CNormalizeSoundStream(IConstFormatSoundStream* source, std::int32_t gain);
    // Not part of any orbx layout: it follows the interface's own slots.
    virtual ~CNormalizeSoundStream();

    IConstFormatSoundStream* source_;
    SoundFormat sourceFormat_;
    std::int32_t gain_;
    bool failed_ = false;

private:
    std::int32_t count_ = 1;
    std::unique_ptr<std::int16_t[]> workBuffer_;
};

} // namespace orbx

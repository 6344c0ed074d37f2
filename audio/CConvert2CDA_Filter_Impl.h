#pragma once
// The filters "CONVERT2CDA" and "STRICTCONVERT2CDA": a stream over any decoded sound stream
// whose format is always CD audio {2, 2, 44100}. It reduces the width to 16 bits, duplicates
// a mono channel and resamples linearly, and it works out the length of its output before
// the first byte is read (Prepare). The two names differ only in how that measurement
// treats a source that fails on the way. Neither reports a message or sets a last error.
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IFilter.h"
#include "audio/ResampleLinear16.h"
#include "audio/TAudioObject_Impl.h"
#include "orbx/InterfaceNumbers.h"

#include <cstdint>
#include <memory>

namespace orbx {

class CConvert2CDA_Filter_Impl final
    : public TAudioObject_Impl<CConvert2CDA_Filter_Impl, IFilter, iid::Filter> {
public:
    class CSoundStream_Impl;

    explicit CConvert2CDA_Filter_Impl(bool strict) : strict_(strict) {}

    // All four make the same conversion stream, or null for a null source.
    ISoundStream* CreateStream(ISoundStream* source) override;                              // slot 3
    ISoundStream* CreateStream(IConstFormatSoundStream* source) override;                   // slot 4
    IConstFormatSoundStream* CreateConstFormatStream(ISoundStream* source) override;        // slot 5
    IConstFormatSoundStream* CreateConstFormatStream(IConstFormatSoundStream* source) override;  // slot 6
    const char* GetName() override;                                                         // slot 7
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }                // slot 8

private:
    friend class TAudioObject_Impl<CConvert2CDA_Filter_Impl, IFilter, iid::Filter>;
    ~CConvert2CDA_Filter_Impl() = default;

    CSoundStream_Impl* make(ISoundStream* source);

    bool strict_;
};

// Answers 0, 10000 and 10004. Read by one consumer at a time; interlocked count.
class CConvert2CDA_Filter_Impl::CSoundStream_Impl final
    : public TAudioObject_Impl<CSoundStream_Impl, IConstFormatSoundStream, iid::SoundStream,
                               iid::ConstFormatSoundStream> {
public:
    // Peeks at the source's format with one Skip and rewinds it; takes a reference. Failed
    // from the start when the source has failed or the peeked format has a rate outside 100
    // to 44,100 Hz, other than one or two channels, or no width.
    CSoundStream_Impl(ISoundStream* source, bool strict);

    // With a buffer: at most what one source chunk gives, limited by size / 4 frames (stray
    // bytes of size stay unused); callers loop until IsEnd. A CD-audio source is passed
    // straight through, format included. A null buffer skips one source chunk and reports
    // the CD bytes it would have given. False, with bytesRead 0, when the source fails or a
    // chunk's rate (100 to 44,100 Hz) or channels (1 or 2) cannot be converted; the stream
    // stays failed.
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, SoundFormat* format) override;  // slot 3
    // One source chunk; once the length is known, the whole rest at once (low 32 bits).
    bool Skip(std::uint32_t* bytesSkipped, SoundFormat* format) override;              // slot 4
    // Back to the start; a known length stays known.
    bool Rewind() override;                                                            // slot 5
    std::uint64_t GetDurationMs() override;                                            // slot 6
    // The output length in bytes, 0 until it is known.
    std::uint64_t GetSize() override;                                                  // slot 7
    // Works out the output length: from a constant-format source's size, else by skipping
    // through the source, reporting the milliseconds counted over the source's duration.
    // A callback answering false rewinds and fails.
    bool Prepare(void* context, SoundProgressCallback progress) override;              // slot 8
    bool RunPass(std::uint32_t pass, void* context, SoundProgressCallback progress) override;  // slot 9
    std::uint32_t GetPassCount() override;                                             // slot 10
    bool IsEnd() override;                                                             // slot 11
    bool HasFailed() override;                                                         // slot 12
    bool IsValid() override;                                                           // slot 13
    // Always {2, 2, 44100}.
    SoundFormat* GetFormat(SoundFormat* result) override;                              // slot 14
    virtual void DeletingDestructor(std::uint32_t flags) { destroy(flags); }           // slot 15

    // Frames of one source chunk.
    static constexpr std::uint32_t kChunkFrames = 8192;

private:
    friend class TAudioObject_Impl<CSoundStream_Impl, IConstFormatSoundStream, iid::SoundStream,
                                   iid::ConstFormatSoundStream>;
    ~CSoundStream_Impl();

    // Reads or skips the next source chunk into chunkData_; false when the source fails.
    bool takeChunk(void* buffer, std::uint32_t* bytes);
    // Points chunkData_ at the chunk's samples as 16 bits; false when the 16-bit buffer
    // cannot be made.
    bool reduceWidth(std::uint32_t bytes, std::uint32_t width);
    bool fail(std::uint32_t* bytesRead);
    bool prepareFromConstFormat(void* context, SoundProgressCallback progress, bool* done);
    bool measure(void* context, SoundProgressCallback progress);

    ResampleLinear16 resampler_;
    const SoundFormat outputFormat_ = kCDAudioFormat;
    SoundFormat sourceFormat_{};
    bool sourceFormatKnown_ = false;
    bool failed_ = false;
    ISoundStream* source_;
    std::unique_ptr<std::uint8_t[]> inputBuffer_;
    std::uint32_t inputCapacity_;
    std::uint32_t pendingBytes_ = 0;
    std::uint32_t pendingOffset_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::uint64_t inputBytes_ = 0;
    std::uint64_t outputBytes_ = 0;
    bool lengthKnown_ = false;
    SoundFormat chunkFormat_{};
    bool strict_;
    // 2 x inputCapacity_ bytes, made at the first chunk whose width must be reduced.
    std::unique_ptr<std::int16_t[]> wideBuffer_;
    const std::uint8_t* chunkData_ = nullptr;
};

} // namespace orbx

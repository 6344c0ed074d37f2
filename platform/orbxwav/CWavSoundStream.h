#pragma once
// The decoded stream of a WAV file: the samples of its "data" chunk as they lie there
// (little-endian integers, 8 bits unsigned), delivered in pieces of at most 8,192 frames read
// straight into the caller's buffer. Its format is constant, so it answers 10004 too.
#include "platform/orbxwav/WavFormat.h"

#include "orbx/IConstFormatSoundStream.h"
#include "core/CInterface_Impl.h"

namespace orbxwav {

inline constexpr std::uint32_t kChunkFrames = 8192;

class CWavSoundStream final
    : public orbx::CInterface_Impl<orbx::IConstFormatSoundStream, orbx::iid::ConstFormatSoundStream> {
public:
    // Takes a reference on source and reads its header: IsValid tells whether it is a WAV
    // file the decoder reads.
    explicit CWavSoundStream(orbx::IReadStream* source);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;     // slot 2
    // A piece of whole frames, as many as fit in size up to 8,192; false, nothing delivered,
    // when size holds no frame, after a read error and for an invalid stream.
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, orbx::SoundFormat* format) override;  // slot 3
    bool Skip(std::uint32_t* bytesSkipped, orbx::SoundFormat* format) override;  // slot 4
    bool Rewind() override;                                                     // slot 5
    std::uint64_t GetDurationMs() override;                                     // slot 6
    std::uint64_t GetSize() override;                                           // slot 7
    // Nothing to prepare: true for a valid stream.
    bool Prepare(void* context, orbx::SoundProgressCallback progress) override; // slot 8
    // No passes: always false.
    bool RunPass(std::uint32_t pass, void* context, orbx::SoundProgressCallback progress) override;  // slot 9
    std::uint32_t GetPassCount() override;                                      // slot 10
    // Also true after a read error and for an invalid stream.
    bool IsEnd() override;                                                      // slot 11
    bool HasFailed() override;                                                  // slot 12
    bool IsValid() override;                                                    // slot 13
    // Zeroed for an invalid stream.
    orbx::SoundFormat* GetFormat(orbx::SoundFormat* result) override;           // slot 14

private:
    ~CWavSoundStream() override;

    // The next piece's length in bytes: whole frames, at most maxBytes.
    std::uint32_t nextPiece(std::uint32_t maxBytes) const;

    orbx::IReadStream* source_;
    WavFormat wav_;
    bool valid_ = false;
    bool failed_ = false;
    std::uint64_t remaining_ = 0;
};

} // namespace orbxwav

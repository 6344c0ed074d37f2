#pragma once
// A library-side constant-format sound stream over samples held in memory, delivered in
// pieces of a chosen size; a test can make it fail after a number of reads, count its
// rewinds and hold a read.
#include "orbx/IConstFormatSoundStream.h"
#include "core/CInterface_Impl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace audiotest {

class PcmTestSource final
    : public orbx::CInterface_Impl<orbx::IConstFormatSoundStream, orbx::iid::ConstFormatSoundStream> {
public:
    PcmTestSource(std::vector<std::int16_t> samples, orbx::SoundFormat format = orbx::kCDAudioFormat,
                  std::uint32_t pieceBytes = 131072)
        : samples_(std::move(samples)), format_(format), pieceBytes_(pieceBytes)
    {
    }

    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, orbx::SoundFormat* format) override
    {
        ++reads;
        if (onRead)
            onRead();
        if (failAfterReads >= 0 && reads > failAfterReads) {
            failed = true;
            *bytesRead = 0;
            return false;
        }
        std::size_t left = (samples_.size() - position_) * 2;
        std::uint32_t bytes = static_cast<std::uint32_t>(std::min<std::size_t>({left, size, pieceBytes_}));
        bytes &= ~1u;
        if (buffer)
            std::memcpy(buffer, samples_.data() + position_, bytes);
        position_ += bytes / 2;
        *bytesRead = bytes;
        if (format)
            *format = format_;
        return true;
    }
    bool Skip(std::uint32_t* bytesSkipped, orbx::SoundFormat* format) override
    {
        return Read(nullptr, pieceBytes_, bytesSkipped, format);
    }
    bool Rewind() override
    {
        ++rewinds;
        position_ = 0;
        return rewindAnswer;
    }
    std::uint64_t GetDurationMs() override
    {
        std::uint64_t frames = samples_.size() / std::max<std::uint32_t>(format_.channels, 1);
        return frames * 1000 / std::max<std::uint32_t>(format_.samplesPerSecond, 1);
    }
    std::uint64_t GetSize() override { return samples_.size() * 2; }
    bool Prepare(void*, orbx::SoundProgressCallback) override { return true; }
    bool RunPass(std::uint32_t, void*, orbx::SoundProgressCallback) override { return true; }
    std::uint32_t GetPassCount() override { return 0; }
    bool IsEnd() override { return position_ >= samples_.size(); }
    bool HasFailed() override { return failed; }
    bool IsValid() override { return true; }
    orbx::SoundFormat* GetFormat(orbx::SoundFormat* result) override
    {
        *result = format_;
        return result;
    }

    int reads = 0;
    int rewinds = 0;
    int failAfterReads = -1;
    bool failed = false;
    bool rewindAnswer = true;
    // Called at the start of each Read: a test can hold a reader there.
    std::function<void()> onRead;

private:
    std::vector<std::int16_t> samples_;
    orbx::SoundFormat format_;
    std::uint32_t pieceBytes_;
    std::size_t position_ = 0;
};

} // namespace audiotest

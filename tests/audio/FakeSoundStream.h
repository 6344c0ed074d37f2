#pragma once
// A sound stream of the library's own layout whose pieces a test lays out: each Read or Skip
// delivers the rest of the current piece (Read at most the buffer's size) with the piece's
// format. It answers 10004 only when constFormat is set; its failures are chosen per call.
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/InterfaceNumbers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace audiotest {

struct Piece {
    orbx::SoundFormat format;
    std::vector<std::uint8_t> bytes;
};

// Little-endian bytes of 16-bit samples.
inline std::vector<std::uint8_t> samples16(std::initializer_list<std::int16_t> values)
{
    std::vector<std::uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

inline std::vector<std::int16_t> asSamples16(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> values(bytes.size() / 2);
    std::memcpy(values.data(), bytes.data(), values.size() * 2);
    return values;
}

class FakeSoundStream final : public orbx::IConstFormatSoundStream {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        if (n == 0 || n == orbx::iid::SoundStream || (constFormat && n == orbx::iid::ConstFormatSoundStream)) {
            *out = static_cast<orbx::IConstFormatSoundStream*>(this);
            AddRef();
            return true;
        }
        *out = nullptr;
        return false;
    }
    bool Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead, orbx::SoundFormat* f) override
    {
        ++reads;
        readBuffers.push_back(buffer);
        readSizes.push_back(size);
        if (!buffer)
            return Skip(bytesRead, f);
        if (failReadAt == reads) {
            failed = true;
            *bytesRead = 0;
            return false;
        }
        if (next >= pieces.size()) {
            *bytesRead = 0;
            return true;
        }
        const Piece& p = pieces[next];
        std::uint32_t n = std::min<std::uint32_t>(size, std::uint32_t(p.bytes.size() - offset));
        std::memcpy(buffer, p.bytes.data() + offset, n);
        offset += n;
        if (offset == p.bytes.size()) {
            ++next;
            offset = 0;
        }
        *bytesRead = n + claimExtra;
        if (f)
            *f = p.format;
        return true;
    }
    bool Skip(std::uint32_t* bytes, orbx::SoundFormat* f) override
    {
        ++skips;
        if (failSkipAt == skips || (failSkipsFrom && skips >= failSkipsFrom)) {
            failed = failsStick;
            *bytes = 0;
            return false;
        }
        if (next >= pieces.size()) {
            *bytes = 0;
            return true;
        }
        const Piece& p = pieces[next++];
        *bytes = std::uint32_t(p.bytes.size() - offset);
        offset = 0;
        if (f)
            *f = p.format;
        return true;
    }
    bool Rewind() override
    {
        ++rewinds;
        next = 0;
        offset = 0;
        failed = false;
        return rewindAnswer;
    }
    std::uint64_t GetDurationMs() override { return durationMs; }
    std::uint64_t GetSize() override { return size; }
    bool Prepare(void*, orbx::SoundProgressCallback) override
    {
        ++prepares;
        return prepareAnswer;
    }
    bool RunPass(std::uint32_t, void*, orbx::SoundProgressCallback) override { return true; }
    std::uint32_t GetPassCount() override { return 0; }
    bool IsEnd() override { return next >= pieces.size(); }
    bool HasFailed() override { return failed; }
    bool IsValid() override { return true; }
    orbx::SoundFormat* GetFormat(orbx::SoundFormat* result) override
    {
        *result = format;
        return result;
    }

    std::vector<Piece> pieces;
    std::size_t next = 0;
    // Bytes of the next piece already read: a piece is delivered across reads when the
    // buffers are smaller.
    std::size_t offset = 0;
    bool constFormat = false;
    orbx::SoundFormat format{2, 2, 44100};
    std::uint64_t durationMs = 1000;
    std::uint64_t size = 0;
    bool prepareAnswer = true;
    bool rewindAnswer = true;
    bool failed = false;
    // 1-based numbers of the failing call; 0 for none.
    int failReadAt = 0;
    int failSkipAt = 0;
    int failSkipsFrom = 0;
    // Whether a failing skip leaves the stream failed.
    bool failsStick = true;
    // Bytes that Read reports on top of those it delivered: a source that lies about them.
    std::uint32_t claimExtra = 0;

    std::int32_t count = 1;
    int reads = 0;
    int skips = 0;
    int rewinds = 0;
    int prepares = 0;
    std::vector<void*> readBuffers;
    std::vector<std::uint32_t> readSizes;
};

} // namespace audiotest

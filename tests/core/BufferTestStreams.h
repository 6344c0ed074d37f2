#pragma once
// Sources and a status device for the transfer-buffer tests: a byte stream over memory that
// can announce another size than it holds or fail after a chosen byte, a weak stream whose
// size is not known, and a status device that records messages (from any thread) and can
// report an abort.
#include "core/CInterface_Impl.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"
#include "orbx/IWeakReadStream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace buffertest {

inline std::vector<unsigned char> bytesFrom(std::size_t size, unsigned char seed)
{
    std::vector<unsigned char> v(size);
    for (std::size_t i = 0; i < size; ++i)
        v[i] = static_cast<unsigned char>(seed + i * 13 + i / 256);
    return v;
}

struct Held {
    std::vector<unsigned char> bytes;
    std::uint64_t announced;
    std::uint64_t failAfter = ~0ull;
};

// The reading side both fakes share.
class MemorySource {
public:
    explicit MemorySource(Held held) : held_(std::move(held)) {}

    std::uint32_t read(void* buffer, std::uint32_t length)
    {
        if (failed_)
            return 0;
        std::uint64_t limit = std::min<std::uint64_t>(held_.bytes.size(), held_.failAfter);
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, limit - std::min(limit, position_)));
        std::memcpy(buffer, held_.bytes.data() + position_, n);
        position_ += n;
        if (n < length && position_ == held_.failAfter)
            failed_ = true;
        return n;
    }
    bool eof() const { return position_ >= held_.bytes.size(); }
    bool failed() const { return failed_; }
    std::uint64_t position() const { return position_; }
    std::uint64_t announced() const { return held_.announced; }
    void rewind() { position_ = 0; failed_ = false; }

private:
    Held held_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

class FakeReadStream final : public orbx::CInterface_Impl<orbx::IReadStream, 12> {
public:
    explicit FakeReadStream(Held held) : s_(std::move(held)) {}
    static orbx::Ref<orbx::IReadStream> of(std::vector<unsigned char> bytes)
    {
        std::uint64_t size = bytes.size();
        return orbx::Ref<orbx::IReadStream>::adopt(new FakeReadStream({std::move(bytes), size}));
    }

    std::uint32_t Read(void* b, std::uint32_t n) override { return s_.read(b, n); }
    std::uint32_t ReadSome(void* b, std::uint32_t n) override { return s_.read(b, n); }
    bool IsEOF() override { return s_.eof(); }
    bool HasFailed() override { return s_.failed(); }
    std::uint64_t GetPosition() override { return s_.position(); }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* b, std::uint32_t n) override { return s_.read(b, n) == n; }
    bool Skip(std::uint32_t) override { return false; }
    std::uint64_t GetSize() override { return s_.announced(); }
    bool Rewind() override { s_.rewind(); return true; }
    bool IsReadable() override { return true; }

private:
    MemorySource s_;
};

class UnknownSizeWeakStream final : public orbx::CInterface_Impl<orbx::IWeakReadStream, 161> {
public:
    explicit UnknownSizeWeakStream(std::vector<unsigned char> bytes) : s_({std::move(bytes), orbx::kUnknownSize}) {}

    std::uint32_t Read(void* b, std::uint32_t n) override { return s_.read(b, n); }
    std::uint32_t ReadSome(void* b, std::uint32_t n) override { return s_.read(b, n); }
    bool IsEOF() override { return s_.eof(); }
    bool HasFailed() override { return s_.failed(); }
    std::uint64_t GetPosition() override { return s_.position(); }
    bool CanRewind() override { return true; }
    bool Rewind() override { s_.rewind(); return true; }
    std::uint64_t GetSize() override { return orbx::kUnknownSize; }
    bool CanVerify() override { return false; }
    bool CreateVerifier(orbx::IVerifier** out) override { *out = nullptr; return false; }
    double GetProgress() override { return -1.0; }

private:
    MemorySource s_;
};

struct Sent {
    std::int32_t id;
    orbx::Ref<orbx::IProperties> properties;
};

class RecordingDevice final : public orbx::CInterface_Impl<orbx::IStatusDevice, 19> {
public:
    std::atomic<bool> abort{false};
    // Whether SetProgress2 keeps the fill levels it is sent (a pass sends one a chunk).
    bool keepsFillLevels = false;

    std::vector<Sent> sent()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    bool has(std::int32_t id)
    {
        for (const Sent& s : sent())
            if (s.id == id)
                return true;
        return false;
    }

    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties* p) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.push_back({id, orbx::Ref<orbx::IProperties>(p)});
    }
    // The fill levels, in the order the filler sent them.
    std::vector<std::int32_t> fillLevels()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return fillLevels_;
    }

    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t percent) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (keepsFillLevels)
            fillLevels_.push_back(percent);
    }
    bool IsAborted(std::int32_t) override { return abort.load(); }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

private:
    std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<std::int32_t> fillLevels_;
};

} // namespace buffertest

#pragma once
// Stand-ins for the composite and write-stream tests: a status device that records what it
// is sent, and a byte stream that fails after a chosen number of bytes or reports a size
// larger than what it holds.
#include "core/CInterface_Impl.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "stream/TReadStreamImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace streamtest {

// The ids of the messages sent, which the filler threads of the read-ahead streams send too:
// taken under a lock, read once the stream's work has ended.
class RecordingStatusDevice final : public orbx::CInterface_Impl<orbx::IStatusDevice, 19> {
public:
    std::vector<std::int32_t> ids;
    std::set<std::int32_t> filtered;

    int count(std::int32_t id) const { return int(std::count(ids.begin(), ids.end(), id)); }

    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t id) override { return filtered.count(id) != 0; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties*) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        ids.push_back(id);
    }
    void SetProgress(std::int32_t, std::int32_t) override {}
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t) override { return false; }
    orbx::IProperties* CreateProperties() override { return ORBX_CreateProperties(); }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

private:
    std::mutex lock_;
};

// Delivers its bytes; the read that reaches failAfter delivers up to there and fails the
// stream until Rewind. GetSize may claim more than the bytes held; with endsAtClaim the
// stream is at its end only there, so past its bytes it stalls: reads give 0 without a
// failure or the end.
class FlakyStream final
    : public orbx::TReadStreamImpl<orbx::CInterface_Impl<orbx::IReadStream, 12>> {
public:
    static constexpr std::uint64_t kNever = ~0ull;
    bool endsAtClaim = false;

    FlakyStream(std::vector<unsigned char> bytes, std::uint64_t failAfter = kNever, std::uint64_t claimedSize = 0)
        : bytes_(std::move(bytes)), failAfter_(failAfter), claimed_(claimedSize ? claimedSize : bytes_.size())
    {
    }

    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        if (failed_)
            return 0;
        std::uint64_t limit = std::min<std::uint64_t>(bytes_.size(), failAfter_);
        std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, limit - std::min(limit, position_)));
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        if (n < length && position_ == failAfter_)
            failed_ = true;
        return n;
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ >= (endsAtClaim ? claimed_ : bytes_.size()); }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override
    {
        return position_ + length <= bytes_.size() && Read(buffer, length) == length;
    }
    bool Skip(std::uint32_t length) override
    {
        if (failed_ || position_ + length > bytes_.size())
            return false;
        position_ += length;
        return true;
    }
    std::uint64_t GetSize() override { return claimed_; }
    bool Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool IsReadable() override { return true; }
    // From the next Rewind on the bytes read past the old limit, as a medium that reads again.
    void setFailAfter(std::uint64_t failAfter) { failAfter_ = failAfter; }

private:
    std::vector<unsigned char> bytes_;
    std::uint64_t failAfter_;
    std::uint64_t claimed_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

} // namespace streamtest

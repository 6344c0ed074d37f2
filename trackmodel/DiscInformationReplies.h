#pragma once
// The bytes of the MMC disc and track information replies that the session/track models
// read. Replies are outside input: each is read through the bounds-checked reader, and a
// missing or short reply reads as zeros.
#include <cstdint>

namespace orbx {

// MMC READ DISC INFORMATION, Disc Information Block (standard type).
struct DiscInformationReply {
    static constexpr std::uint32_t kSize = 34;

    // 0 empty, 1 incomplete, 2 complete, 3 other.
    std::int32_t status = 0;
    std::int32_t sessionCount = 0;
    // The low byte of the last track number in the last session.
    std::int32_t lastTrackNumber = 0;

    static DiscInformationReply parse(const std::uint8_t* data);
    bool closed() const { return status == 2 || status == 3; }
};

// MMC READ TRACK INFORMATION, Track Information Block (the first 34 bytes).
struct TrackInformationReply {
    static constexpr std::uint32_t kSize = 34;
    static constexpr std::uint32_t kNoNextWritableAddress = 0xFFFFFFFFu;
    // Track numbers that stand for no track of the disc: none, and the lead-out.
    static constexpr std::int32_t kLeadOutNumber = 0xAA;

    std::int32_t number = 0;
    std::int32_t session = 0;
    // The track-mode nibble: bit 2 set for data.
    std::int32_t control = 0;
    std::int32_t dataMode = 0;
    bool blank = false;
    std::uint32_t start = 0;
    std::uint32_t nextWritableAddress = 0;
    std::uint32_t size = 0;

    // Reply index of count replies of kSize bytes each laid end to end.
    static TrackInformationReply parse(const std::uint8_t* replies, std::uint32_t count, std::uint32_t index);
    bool isData() const { return (control & 0x4) != 0; }
};

} // namespace orbx

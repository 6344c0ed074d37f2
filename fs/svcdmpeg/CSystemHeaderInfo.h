#pragma once
// What a pack's system header says: the stream bounds and up to ten stream entries.
#include <cstdint>

namespace svcdmpeg {

struct CSystemHeaderInfo {
    static constexpr int MaxEntries = 10;

    std::uint8_t audioBound = 0;
    std::uint8_t videoBound = 0;
    std::int8_t entryCount = 0;
    // A second private-stream-2 packet followed in the same pack (a DVD navigation pack).
    std::uint8_t navigationPack = 0;
    // Stream id in the top 8 bits, buffer size bound in bytes in the low 24.
    std::uint32_t entries[MaxEntries] = {};

    std::uint8_t EntryStreamId(int k) const { return std::uint8_t(entries[k] >> 24); }
    std::uint32_t EntryBufferSize(int k) const { return entries[k] & 0xFFFFFF; }
};

} // namespace svcdmpeg

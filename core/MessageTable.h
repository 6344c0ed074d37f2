#pragma once
// The one table of message ids: each id's class and English text, and its XML key.
#include <cstdint>

namespace orbx {

enum class MessageClass : std::int32_t {
    Error = 0,
    Warning = 1,
    Status = 2,
    Debug = 3,
    HighRateDebug = 4,
};
inline constexpr std::int32_t kMessageClassCount = 5;

// The ids that messages use, and the table around them with its two sentinels.
inline constexpr std::int32_t kFirstMessageId = -125;
inline constexpr std::int32_t kLastMessageId = 81;
inline constexpr std::int32_t kFirstTableId = -126;
inline constexpr std::int32_t kLastTableId = 82;
inline constexpr std::int32_t kMessageTableSize = kLastTableId - kFirstTableId + 1;

struct MessageTableEntry {
    std::int32_t messageClass;
    const char* text;  // ASCII, with placeholders such as "%d_DT%"
};

// An id outside the table gives class 0 (error) and an empty text.
const MessageTableEntry& messageEntry(std::int32_t messageId);
// Null for the ids without a key and for every id outside -125 to 81.
const char* messageKey(std::int32_t messageId);

} // namespace orbx

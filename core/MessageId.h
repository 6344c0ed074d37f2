#pragma once
// Names of the message ids that the library's own code reports; the message table holds
// all of them.
#include <cstdint>

namespace orbx::MessageId {

inline constexpr std::int32_t First = -121;  // sentinel
inline constexpr std::int32_t MemoryAllocationFailed = -120;
inline constexpr std::int32_t WriteFailed = -43;
inline constexpr std::int32_t BufferTooSmall = -24;
inline constexpr std::int32_t FileIoError = -19;
inline constexpr std::int32_t Unknown = -1;
inline constexpr std::int32_t NoError = 0;
inline constexpr std::int32_t PlainMessage = 59;
inline constexpr std::int32_t Last = 81;  // sentinel

} // namespace orbx::MessageId

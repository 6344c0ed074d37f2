#pragma once
// The trace of the drive layer: every trace text of the transport, the device base, the drive
// classes and the media drivers goes through here, word for word, and reaches the library's
// status device as message 67 ("high frequency plain message") with the text under
// "MESSAGE". Without a manager, or while the status device filters message 67, nothing is
// formatted and nothing is sent.
#include <cstdint>

// printf-style; the text is cut to fit 1024 bytes with the line feed that is appended.
void DriveTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace drive_trace {
// The first two message arguments of every drive-layer message.
constexpr std::int32_t kMessageClass = 19;
constexpr std::int32_t kMessageLevel = 4;
constexpr std::int32_t kHighFrequencyPlainMessage = 67;
constexpr std::uint32_t kBufferBytes = 1024;
} // namespace drive_trace

#pragma once
// Start codes (00 00 01 xx) in buffers and streams, PES packets read whole or stepped over,
// and the system clock references of both pack header kinds.
#include "fs/svcdmpeg/CBitReader.h"

#include <cstdint>
#include <vector>

namespace orbx {
class IReadStream;
}

namespace svcdmpeg {

constexpr std::uint32_t PackStart = 0x1BA;
constexpr std::uint32_t SystemHeaderStart = 0x1BB;
constexpr std::uint32_t ProgramEnd = 0x1B9;
constexpr std::uint32_t PrivateStream1 = 0x1BD;
constexpr std::uint32_t PaddingStream = 0x1BE;
constexpr std::uint32_t PrivateStream2 = 0x1BF;

inline bool IsVideoStream(std::uint32_t code) { return code >= 0x1E0 && code <= 0x1EF; }
inline bool IsMPEGAudioStream(std::uint32_t code) { return code >= 0x1C0 && code <= 0x1DF; }

// The next start code value (0x100-0x1FF) at or after *pos; *pos then points behind its four
// bytes. -1 and *pos unchanged when there is none.
std::int32_t FindStartCode(const std::uint8_t* data, std::int32_t length, std::int32_t* pos);

// The next start code read byte by byte from the stream's position (the stream buffers);
// -1 when a read fails or the position reaches limit first.
std::int32_t FindStartCodeInStream(orbx::IReadStream* stream, std::uint64_t limit);

// After a start code: reads the 16-bit length and the body, and leaves the whole packet in
// buffer with its six-byte head rebuilt. *length is the body length + 6 (also on failure,
// once the length was read). False when a read fails.
bool ReadPESPacket(std::uint32_t id, orbx::IReadStream* stream, std::vector<std::uint8_t>& buffer,
                   std::int32_t* length);
// The same, stepping over the body.
bool SkipPESPacket(orbx::IReadStream* stream, std::int32_t* length);

// ISO 11172-1 2.4.3.2 pack header: the 33-bit SCR, 90 kHz.
std::uint64_t ReadSCR1(const CBitReader& reader);
// ISO 13818-1 2.5.3.4 pack header: SCR base x 300 + extension, 27 MHz.
std::uint64_t ReadSCR2(const CBitReader& reader);

} // namespace svcdmpeg

#pragma once
// Chunk ids of the library's chunk files: the four id bytes as they stand in the file, read
// little-endian, so that a shorter name is padded with zero bytes ("SD" is 53 44 00 00).
#include <cstdint>

namespace orbx {

constexpr std::uint32_t chunkId(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8
           | std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}
constexpr std::uint32_t chunkId(const char (&name)[4]) { return chunkId({name[0], name[1], name[2], 0, 0}); }
constexpr std::uint32_t chunkId(const char (&name)[3]) { return chunkId({name[0], name[1], 0, 0, 0}); }

} // namespace orbx

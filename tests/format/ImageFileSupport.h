#pragma once
// Files of the image-file tests: a folder of the test program's own, whole-file reads and
// writes, and chunk files built by hand byte for byte, so that a test can damage any field.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace imagefiletest {

using Bytes = std::vector<std::uint8_t>;

std::wstring folder();
std::wstring pathOf(const std::wstring& name);
Bytes readAll(const std::wstring& path);
void writeAll(const std::wstring& path, const Bytes& bytes);
bool exists(const std::wstring& path);
// Bytes whose value tells their position apart (not periodic at any small power of two).
Bytes pattern(std::size_t size, std::uint32_t seed = 1);

Bytes u32(std::int64_t value);
Bytes i64(std::int64_t value);
Bytes cat(std::initializer_list<Bytes> parts);
// A chunk: the id zero-padded to four bytes, the 64-bit payload size (the real one unless
// sizeField is given), the payload.
Bytes chunk(const char* id, const Bytes& payload);
Bytes chunkWithSize(const char* id, std::uint64_t sizeField, const Bytes& payload);
// The 16-byte header with the tag and the body's real size plus sizeDelta, then the body.
Bytes chunkFile(const Bytes& body, const char* tag = "vordisc", std::int64_t sizeDelta = 0);

struct Track {
    std::int32_t number, pregap, start, length, mode, control, sectorFormat;
};
struct Session {
    std::int32_t blockSize = 2048;
    std::int32_t kind = 4;
    std::int32_t extra = 0;
    std::int32_t start = 0;
    std::vector<Track> tracks;
};
// "f1SE" of the session; a trackCount of its own replaces the real one in "TNUM".
Bytes sessionChunk(const Session& session);
Bytes sessionChunk(const Session& session, std::int64_t trackCount);
Bytes text(const wchar_t* value);  // UTF-16LE without terminator
Bytes head(std::int32_t version0, std::int32_t version1, std::int32_t flag);

} // namespace imagefiletest

#include "platform/orbxwav/WavFormat.h"

#include "orbx/IReadStream.h"

#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace orbxwav {

namespace {

constexpr std::uint16_t kTagPcm = 1;
constexpr std::uint16_t kTagExtensible = 0xFFFE;
constexpr std::size_t kPcmFmtBytes = 16;
constexpr std::size_t kExtensibleFmtBytes = 40;
// KSDATAFORMAT_SUBTYPE_PCM {00000001-0000-0010-8000-00AA00389B71} as it lies in the file.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool fourcc(const std::uint8_t* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// Skip takes 32 bits at a time.
bool skipBytes(orbx::IReadStream& source, std::uint64_t bytes)
{
    while (bytes > 0) {
        auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, 0x80000000u));
        if (!source.Skip(step))
            return false;
        bytes -= step;
    }
    return true;
}

} // namespace

bool parseFmtChunk(const void* body, std::size_t size, orbx::SoundFormat& format)
{
    tavu::ByteReader r(body, size);
    std::uint16_t tag = r.readU16LE();
    std::uint16_t channels = r.readU16LE();
    std::uint32_t rate = r.readU32LE();
    r.readU32LE();  // bytes per second: derived, not trusted
    std::uint16_t blockAlign = r.readU16LE();
    std::uint16_t bits = r.readU16LE();
    if (!r.ok())
        return false;
    if (tag == kTagExtensible) {
        if (size < kExtensibleFmtBytes)
            return false;
        r.skip(8);  // extra size, valid bits, channel mask
        tavu::ByteReader subFormat = r.sub(16);
        if (!subFormat.ok() || std::memcmp(subFormat.data(), kPcmSubFormat, 16) != 0)
            return false;
    } else if (tag != kTagPcm) {
        return false;
    }
    if (channels < 1 || channels > kMaxChannels || rate == 0)
        return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (blockAlign != channels * (bits / 8))
        return false;
    format = {channels, static_cast<std::uint32_t>(bits / 8), rate};
    return true;
}

bool readWavHeader(orbx::IReadStream& source, WavFormat& out)
{
    std::uint8_t riff[12];
    if (!source.ReadExact(riff, sizeof riff) || !fourcc(riff, "RIFF") || !fourcc(riff + 8, "WAVE"))
        return false;
    std::uint64_t position = sizeof riff;
    const std::uint64_t fileBytes = source.GetSize();
    bool haveFormat = false;
    // Every chunk moves the position on by at least its 8-byte header, so the walk ends
    // within the file.
    for (;;) {
        std::uint8_t header[8];
        if (!source.ReadExact(header, sizeof header))
            return false;
        position += sizeof header;
        tavu::ByteReader h(header, sizeof header);
        std::uint32_t size = h.u32LEAt(4);
        if (fourcc(header, "data")) {
            if (!haveFormat)
                return false;
            std::uint64_t present = fileBytes > position ? fileBytes - position : 0;
            std::uint64_t bytes = std::min<std::uint64_t>(size, present);
            out.frameBytes = out.format.channels * out.format.bytesPerSample;
            out.dataOffset = position;
            out.dataBytes = bytes - bytes % out.frameBytes;
            return true;
        }
        // Chunks are padded to an even length.
        std::uint64_t padded = std::uint64_t(size) + (size & 1);
        if (fourcc(header, "fmt ") && !haveFormat) {
            std::uint8_t body[kExtensibleFmtBytes];
            std::size_t want = std::min<std::size_t>(size, sizeof body);
            if (size < kPcmFmtBytes || !source.ReadExact(body, static_cast<std::uint32_t>(want)))
                return false;
            if (!parseFmtChunk(body, want, out.format))
                return false;
            haveFormat = true;
            if (!skipBytes(source, padded - want))
                return false;
        } else if (!skipBytes(source, padded)) {
            return false;
        }
        position += padded;
    }
}

} // namespace orbxwav

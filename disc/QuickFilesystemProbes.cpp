#include "disc/QuickFilesystemProbes.h"

#include "orbx/IBlockReadStream.h"
#include "tavu/ByteReader.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <algorithm>
#include <cstring>

namespace orbx::quickfs {

namespace {

using namespace quick_fs_state;

// ECMA-119 8.1: volume descriptors start at block 16, a set holds few of them.
constexpr std::uint64_t kFirstVolumeDescriptor = 16;
constexpr int kMoreVolumeDescriptors = 16;
constexpr int kJolietDescriptors = 10;
constexpr std::uint8_t kPrimaryDescriptor = 1;
constexpr std::uint8_t kSetTerminator = 255;
// ECMA-167 3/7.2 descriptor tag: the anchor's identifier, and the part of a block that the
// anchor's CRC may cover.
constexpr std::uint16_t kAnchorTagId = 2;
constexpr std::size_t kTagSize = 16;
constexpr std::size_t kAnchorCrcLimit = 512;
constexpr std::uint64_t kMinAnchorBlockSize = 512;

// One block of the stream's size from the memory manager, handed back when the probe ends.
class Block {
public:
    Block(tavu::IMemoryManager& memory, std::uint64_t blockSize, std::uint64_t blocks = 1)
        : block_(memory.allocate(static_cast<std::int32_t>(blockSize * blocks)))
    {
    }
    std::uint8_t* data() { return block_->getData(); }

private:
    tavu::P<tavu::IMemoryBlock> block_;
};

bool sizeReadable(IBlockReadStream& stream) { return stream.GetBlockSize() <= kMaxBlockSize; }

bool anyNonZero(const std::uint8_t* data, std::uint64_t n)
{
    return std::any_of(data, data + n, [](std::uint8_t b) { return b != 0; });
}

bool textAt(tavu::ByteReader& r, std::size_t at, const char* text, std::size_t n)
{
    if (!r.has(at, n))
        return false;
    return std::memcmp(r.data() + at, text, n) == 0;
}

bool textAtIgnoringCase(tavu::ByteReader& r, std::size_t at, const char* text, std::size_t n)
{
    if (!r.has(at, n))
        return false;
    const std::uint8_t* p = r.data() + at;
    for (std::size_t i = 0; i < n; ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        if (lower(p[i]) != lower(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// ECMA-119 8.1 volume descriptor: type at byte 0, "CD001" at bytes 1 to 5.
bool isVolumeDescriptor(tavu::ByteReader& r) { return textAt(r, 1, "CD001", 5); }
bool isTerminator(tavu::ByteReader& r) { return isVolumeDescriptor(r) && r.u8At(0) == kSetTerminator; }
bool saysEmptyMedia(tavu::ByteReader& r) { return isTerminator(r) && textAtIgnoringCase(r, 8, "EMPTY MEDIA", 11); }

// What a failed positioning means: an error when the stream failed, else the blocks are not there.
std::int32_t afterRefusedSkip(IBlockReadStream& stream) { return stream.HasFailed() ? Error : Missing; }

} // namespace

std::int32_t mergeState(std::int32_t state, std::int32_t result)
{
    if (result == state)
        return state;
    if (result == Present)
        return Present;
    if (state == Unknown || result == Unknown)
        return Unknown;
    if (state == Missing || result == Missing)
        return Missing;
    return Error;
}

std::uint16_t descriptorCrc(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

IsoResult probeIso9660(IBlockReadStream& stream, tavu::IMemoryManager& memory)
{
    if (!stream.Rewind() || !sizeReadable(stream))
        return {Error, false};
    if (!stream.Skip(kFirstVolumeDescriptor))
        return {afterRefusedSkip(stream), false};
    Block block(memory, stream.GetBlockSize());
    std::uint64_t n = stream.Read(block.data(), 1);
    if (stream.HasFailed())
        return {Error, false};
    std::int32_t result = Missing;
    bool emptyMedia = false;
    tavu::ByteReader r(block.data(), static_cast<std::size_t>(n));
    bool primary = false;
    if (isVolumeDescriptor(r)) {
        primary = r.u8At(0) == kPrimaryDescriptor;
        result = primary ? Present : Missing;
        if (saysEmptyMedia(r)) {
            emptyMedia = true;
        } else {
            for (int i = 0; i < kMoreVolumeDescriptors; ++i) {
                if (isTerminator(r) || stream.IsEOF() || stream.HasFailed())
                    break;
                n = stream.Read(block.data(), 1);
                r = tavu::ByteReader(block.data(), static_cast<std::size_t>(n));
                emptyMedia = emptyMedia || saysEmptyMedia(r);
            }
        }
    }
    if (!primary && anyNonZero(block.data(), n))
        result = Unknown;
    return {emptyMedia ? Missing : result, emptyMedia};
}

std::int32_t probeJoliet(IBlockReadStream& stream, tavu::IMemoryManager& memory)
{
    if (!stream.Rewind() || !sizeReadable(stream))
        return Error;
    if (!stream.Skip(kFirstVolumeDescriptor + 1))
        return afterRefusedSkip(stream);
    Block block(memory, stream.GetBlockSize());
    for (int i = 0; i < kJolietDescriptors; ++i) {
        const std::uint64_t n = stream.Read(block.data(), 1);
        if (stream.HasFailed())
            return Error;
        tavu::ByteReader r(block.data(), static_cast<std::size_t>(n));
        if (!isVolumeDescriptor(r))
            continue;
        if (r.u8At(0) == kSetTerminator)
            return Missing;
        // ECMA-119 8.5.6 escape sequences of a supplementary descriptor: %/@, %/C, %/E name
        // the UCS-2 levels 1 to 3.
        const std::uint8_t level = r.has(90, 1) ? r.u8At(90) : 0;
        if (r.u8At(0) != kPrimaryDescriptor && textAt(r, 88, "%/", 2) &&
            (level == 0x40 || level == 0x43 || level == 0x45))
            return Present;
    }
    return Missing;
}

std::int32_t probeUdfAnchor(IBlockReadStream& stream, tavu::IMemoryManager& memory, std::int32_t block)
{
    if (!stream.Rewind() || !sizeReadable(stream))
        return Error;
    if (stream.GetBlockSize() < kMinAnchorBlockSize)
        return Missing;
    // A negative address (a stream shorter than 256 blocks) becomes one far past the end.
    if (!stream.Skip(static_cast<std::uint64_t>(static_cast<std::int64_t>(block))))
        return afterRefusedSkip(stream);
    Block buffer(memory, stream.GetBlockSize());
    const std::uint64_t n = stream.Read(buffer.data(), 1);
    if (stream.HasFailed())
        return Error;
    tavu::ByteReader r(buffer.data(), static_cast<std::size_t>(n));
    const auto anchor = [&r] {
        if (!r.has(0, kTagSize))
            return false;
        // ECMA-167 3/7.2 descriptor tag: the checksum over the tag without byte 4 comes first,
        // then the CRC over the descriptor after the tag, then the identifier.
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < kTagSize; ++i)
            if (i != 4)
                sum = static_cast<std::uint8_t>(sum + r.u8At(i));
        if (sum != r.u8At(4))
            return false;
        const std::size_t crcLength = r.u16LEAt(10);
        if (crcLength + kTagSize > kAnchorCrcLimit || !r.has(kTagSize, crcLength))
            return false;
        if (descriptorCrc(r.data() + kTagSize, crcLength) != r.u16LEAt(8))
            return false;
        return r.u16LEAt(0) == kAnchorTagId;
    };
    if (anchor())
        return Present;
    return anyNonZero(buffer.data(), n) ? Unknown : Missing;
}

std::int32_t probeBlockZero(IBlockReadStream& stream, tavu::IMemoryManager& memory, std::int32_t kind)
{
    if (!stream.Rewind() || !sizeReadable(stream))
        return Error;
    if (stream.GetBlockSize() < kMinAnchorBlockSize)
        return Missing;
    Block block(memory, stream.GetBlockSize());
    const std::uint64_t n = stream.Read(block.data(), 1);
    if (stream.HasFailed())
        return Error;
    tavu::ByteReader r(block.data(), static_cast<std::size_t>(n));
    // A FAT boot sector: the OEM name at bytes 3 to 10 and the signature 55 AA closing 512 bytes.
    if (kind == quick_fs_kind::Fat && textAt(r, 3, "MSWIN4.0", 8) && r.has(510, 2) && r.u8At(510) == 0x55 &&
        r.u8At(511) == 0xAA)
        return Present;
    return anyNonZero(block.data(), n) ? Unknown : Missing;
}

} // namespace orbx::quickfs

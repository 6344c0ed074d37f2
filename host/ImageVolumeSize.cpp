#include "host/ImageVolumeSize.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace host {

namespace {

constexpr std::uint64_t kBlockBytes = 2048;
using Block = std::array<std::uint8_t, kBlockBytes>;

// ECMA-119 8: the descriptor set from block 16 on, the volume space size at byte 80 (both
// byte orders, the little-endian first); a supplementary descriptor is Joliet's when its
// escape sequences name a UCS-2 level (%/@, %/C, %/E at bytes 88-90).
constexpr std::uint64_t kFirstDescriptor = 16;
constexpr int kMostDescriptors = 16;
constexpr std::uint8_t kPrimary = 1, kSupplementary = 2, kSetTerminator = 255;
constexpr std::size_t kVolumeSpaceSize = 80, kEscapes = 88;

// ECMA-167 3/7.2, 3/10.2, 3/10.5: the anchor at block 256 points to the main volume
// descriptor sequence (its length in bytes at 16, its block at 20), in which each partition
// descriptor gives its starting block at 188 and its length in blocks at 192.
constexpr std::uint64_t kAnchorBlock = 256;
constexpr std::uint16_t kAnchorTag = 2, kPartitionTag = 5, kTerminatingTag = 8;
constexpr std::size_t kSequenceLength = 16, kSequenceBlock = 20, kPartitionStart = 188, kPartitionLength = 192;
// A sequence of a few descriptors: 16 blocks as the standard's minimum extent.
constexpr std::uint64_t kMostSequenceBlocks = 64;

std::uint32_t u32(const Block& b, std::size_t at)
{
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16
           | std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t u16(const Block& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

class ImageFile {
public:
    explicit ImageFile(const std::wstring& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~ImageFile()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // False for a block the file does not hold whole.
    bool read(std::uint64_t block, Block& into) const
    {
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(block * kBlockBytes);
        DWORD got = 0;
        return handle_ != INVALID_HANDLE_VALUE && SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN)
               && ReadFile(handle_, into.data(), DWORD(kBlockBytes), &got, nullptr) && got == kBlockBytes;
    }

private:
    HANDLE handle_;
};

// A descriptor tag that names itself at its block, with its checksum right.
bool tagAt(const Block& b, std::uint64_t block, std::uint16_t id)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < 16; ++i)
        if (i != 4)
            sum = std::uint8_t(sum + b[i]);
    return sum == b[4] && u16(b, 0) == id && u32(b, 12) == block;
}

ImageVolumeSize isoVolumeSpace(const ImageFile& file)
{
    ImageVolumeSize size;
    Block b;
    for (int i = 0; i < kMostDescriptors && file.read(kFirstDescriptor + std::uint64_t(i), b); ++i) {
        if (std::memcmp(&b[1], "CD001", 5) != 0 || b[0] == kSetTerminator)
            break;
        const bool joliet = b[0] == kSupplementary && b[kEscapes] == '%' && b[kEscapes + 1] == '/'
                            && (b[kEscapes + 2] == '@' || b[kEscapes + 2] == 'C' || b[kEscapes + 2] == 'E');
        if (b[0] != kPrimary && !joliet)
            continue;
        if (const std::uint64_t space = u32(b, kVolumeSpaceSize); space > size.blocks) {
            size.blocks = space;
            size.claimedBy = joliet ? "its Joliet volume descriptor" : "its primary volume descriptor";
        }
    }
    return size;
}

ImageVolumeSize udfPartitionEnd(const ImageFile& file)
{
    ImageVolumeSize size;
    Block b;
    if (!file.read(kAnchorBlock, b) || !tagAt(b, kAnchorBlock, kAnchorTag))
        return size;
    const std::uint64_t first = u32(b, kSequenceBlock);
    const std::uint64_t blocks = std::min<std::uint64_t>(u32(b, kSequenceLength) / kBlockBytes, kMostSequenceBlocks);
    for (std::uint64_t at = first; at < first + blocks && file.read(at, b); ++at) {
        if (tagAt(b, at, kTerminatingTag))
            break;
        if (!tagAt(b, at, kPartitionTag))
            continue;
        if (const std::uint64_t end = std::uint64_t(u32(b, kPartitionStart)) + u32(b, kPartitionLength);
            end > size.blocks) {
            size.blocks = end;
            size.claimedBy = "its UDF partition";
        }
    }
    return size;
}

} // namespace

ImageVolumeSize imageVolumeSize(const std::wstring& path)
{
    const ImageFile file(path);
    if (ImageVolumeSize iso = isoVolumeSpace(file); iso.blocks)
        return iso;
    return udfPartitionEnd(file);
}

} // namespace host

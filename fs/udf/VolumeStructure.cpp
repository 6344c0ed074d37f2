/*
 * Finds a UDF volume from fixed places in a session and follows them to its descriptors.
 * ReadMainVolumeDescriptorSequence first asks for a UDF identifier in the recognition blocks, then
 * tries the anchor locations in turn, and reads the main extent the anchor names or, failing that,
 * the reserve one. FindAnchors and ReadVolumeRecognitionSequence answer the first two questions on
 * their own. Each entry point builds an SSessionBlocks, which bounds the reads, and nothing is
 * kept between calls.
 */
#include "fs/udf/VolumeStructure.h"

#include "fs/CException.h"
#include "fs/CFilesystemCorrupt.h"
#include "fs/udf/DescriptorTag.h"
#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace fs::udf {

namespace {

constexpr std::uint64_t kRecognitionStart = 16;
// Used both as distance from the session's start and as distance back from its end.
constexpr std::uint64_t kAnchorBlock = 256;
constexpr std::uint8_t kSetTerminatorType = 255;

// ECMA-167 3/10.2 Anchor Volume Descriptor Pointer: main and reserve extents.
constexpr std::size_t kMainExtentLength = 16;
constexpr std::size_t kMainExtentLocation = 20;
constexpr std::size_t kReserveExtentLength = 24;
constexpr std::size_t kReserveExtentLocation = 28;

// The blocks the source can deliver, from first up to but not including end. Entry points must
// reject a blockSize of 0 before dividing by it or sizing a buffer with it.
struct SSessionBlocks {
    std::uint64_t first;
    std::uint64_t end;
    std::uint64_t blockSize;

    explicit SSessionBlocks(IBlockSource& source)
        : first(source.GetFirstBlock()), end(first + source.GetBlockCount()), blockSize(source.GetBlockSize())
    {
        // A sum below first has wrapped past 64 bits, which happens when the count is a huge
        // placeholder.
        if (end < first)
            end = kNoBlock;  // a source of unknown length
    }
    bool holds(std::uint64_t block, std::uint64_t count = 1) const
    {
        // Comparing count with end - block avoids the overflow that block + count could have, and
        // block < end makes the subtraction valid. With end 1000, block 990 holds 10 blocks but
        // not 11.
        return block >= first && block < end && count <= end - block;
    }
};

// ECMA-167 2/9.1 Volume Structure Descriptor: structure type (0), standard identifier (1-5).
bool hasIdentifier(const std::vector<std::uint8_t>& block, std::size_t offset, const char* id)
{
    // The reader sees at most the type byte and the five identifier characters. The offset must
    // not exceed the buffer's size, and data shorter than six bytes fails through r.ok().
    tavu::ByteReader r(block.data() + offset, std::min<std::size_t>(block.size() - offset, 6));
    char text[5];
    for (std::size_t i = 0; i < 5; ++i)
        text[i] = static_cast<char>(r.u8At(1 + i));
    return r.ok() && std::memcmp(text, id, 5) == 0;
}

std::uint8_t structureType(const std::vector<std::uint8_t>& block, std::size_t offset)
{
    tavu::ByteReader r(block.data() + offset, block.size() - offset);
    return r.u8At(0);
}

std::int32_t checkBytes(std::uint64_t blockSize)
{
    // A block of 2048 bytes is checked as 512, a smaller block by its own size. The limit also
    // keeps the value within 32 bits.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(blockSize, kAnchorCheckBytes));
}

bool isAnchor(const std::vector<std::uint8_t>& block, std::uint64_t blockSize)
{
    // The tag is checked before its identifier is trusted, so a block that merely starts with the
    // right number is no anchor.
    return CheckDescriptorTag(block.data(), checkBytes(blockSize)) &&
           GetTagIdentifier(block.data(), checkBytes(blockSize)) == tag_id::AnchorVolumePointer;
}

// Reads one block; a block outside the source, or one the source cannot deliver, is false.
bool readBlock(IBlockSource& source, const SSessionBlocks& blocks, std::uint64_t block, std::vector<std::uint8_t>& out)
{
    // The buffer is sized and zeroed even when the read then fails, so no bytes of an earlier
    // block remain in it.
    out.assign(blocks.blockSize, 0);
    if (!blocks.holds(block))
        return false;
    try {
        source.ReadBlocks(block, out.data(), 1);
    } catch (const CException&) {
        return false;
    }
    return true;
}

// The anchor locations in the order they are tried.
std::vector<std::uint64_t> anchorLocations(std::uint64_t start, std::uint64_t length)
{
    // For start 0 and length 1000 the order is 256, 999, 744. Without a known length there is just
    // the first, and a session shorter than 256 blocks has no third.
    std::vector<std::uint64_t> at{start + kAnchorBlock};
    if (length != kNoBlock && length >= 1)
        at.push_back(start + length - 1);
    if (length != kNoBlock && length >= kAnchorBlock)
        at.push_back(start + length - kAnchorBlock);
    return at;
}

// Whether a volume structure descriptor "NSR02" or "NSR03" stands among the recognition
// blocks before "TEA01".
bool hasUdfRecognition(IBlockSource& source, const SSessionBlocks& blocks, std::uint64_t start)
{
    std::vector<std::uint8_t> block(blocks.blockSize);
    for (std::uint64_t i = 0; i < kRecognitionBlocks; ++i) {
        std::uint64_t b = start + kRecognitionStart + i;
        // A source that ends before an NSR identifier was seen counts as having no UDF volume.
        // Unlike in readBlock, read errors are not caught here.
        if (!blocks.holds(b))
            return false;
        source.ReadBlocks(b, block.data(), 1);
        if (hasIdentifier(block, 0, "NSR02") || hasIdentifier(block, 0, "NSR03"))
            return true;
        if (hasIdentifier(block, 0, "TEA01"))
            return false;
    }
    return false;
}

// The extent's whole blocks, or empty when it lies outside the source, holds no whole block
// or cannot be read.
std::vector<std::uint8_t> readExtent(IBlockSource& source, const SSessionBlocks& blocks, std::uint64_t location,
                                     std::uint64_t length)
{
    // A trailing part of a block is dropped: 5000 bytes at 2048 per block give 2 blocks, 4096
    // bytes.
    const std::uint64_t count = length / blocks.blockSize;
    if (count == 0 || !blocks.holds(location, count))
        return {};
    std::vector<std::uint8_t> out(count * blocks.blockSize);
    try {
        source.ReadBlocks(location, out.data(), count);
    } catch (const CException&) {
        return {};
    }
    return out;
}

} // namespace

void FindAnchors(IBlockSource& source, std::uint64_t sessionStart, std::uint64_t sessionLength,
                 std::uint64_t& anchorAt256, std::uint64_t& anchorAtEnd)
{
    // Set before any early return, so the caller gets kNoBlock also for a place that was not
    // looked at.
    anchorAt256 = kNoBlock;
    anchorAtEnd = kNoBlock;
    const SSessionBlocks blocks(source);
    if (blocks.blockSize == 0)
        return;
    std::vector<std::uint8_t> block;
    auto anchorAt = [&](std::uint64_t b) { return readBlock(source, blocks, b, block) && isAnchor(block, blocks.blockSize); };
    if (anchorAt(sessionStart + kAnchorBlock))
        anchorAt256 = sessionStart + kAnchorBlock;
    if (sessionLength == kNoBlock || sessionLength == 0)
        return;
    if (anchorAt(sessionStart + sessionLength - 1))
        anchorAtEnd = sessionStart + sessionLength - 1;
    else if (sessionLength >= kAnchorBlock && anchorAt(sessionStart + sessionLength - kAnchorBlock))
        anchorAtEnd = sessionStart + sessionLength - kAnchorBlock;
}

bool ReadVolumeRecognitionSequence(IBlockSource& source, std::uint64_t sessionStart, std::vector<std::uint8_t>& out)
{
    const SSessionBlocks blocks(source);
    if (sessionStart < blocks.first || blocks.blockSize == 0)
        return false;
    const std::uint64_t bs = blocks.blockSize;
    std::vector<std::uint8_t> buffer(kRecognitionBlocks * bs);
    std::uint64_t read = 0, upToTerminator = 0;
    bool extendedAreaEnds = false;
    while (read < kRecognitionBlocks) {
        std::uint64_t b = sessionStart + kRecognitionStart + read;
        if (!blocks.holds(b))
            break;
        source.ReadBlocks(b, buffer.data() + read * bs, 1);
        const std::size_t at = static_cast<std::size_t>(read * bs);
        // From here read counts the current block too, so the values kept below are numbers of
        // blocks, not indexes.
        ++read;
        // The first terminator is remembered but reading goes on, because the UDF identifiers may
        // follow the ISO 9660 descriptors.
        if (!upToTerminator && hasIdentifier(buffer, at, "CD001") && structureType(buffer, at) == kSetTerminatorType)
            upToTerminator = read;
        if (hasIdentifier(buffer, at, "TEA01")) {
            extendedAreaEnds = true;
            break;
        }
    }
    std::uint64_t count = 0;
    // With the terminator in the third block and "TEA01" in the sixth, six blocks are returned;
    // without "TEA01" it is three, and blocks read beyond the terminator are cut off.
    if (upToTerminator)
        count = extendedAreaEnds && read > upToTerminator ? read : upToTerminator;
    else if (extendedAreaEnds)
        count = read;
    else
        return false;
    buffer.resize(count * bs);
    // The caller's vector is replaced on success alone.
    out = std::move(buffer);
    return true;
}

std::vector<std::uint8_t> ReadMainVolumeDescriptorSequence(IBlockSource& source, std::uint64_t sessionStart,
                                                           std::uint64_t sessionLength,
                                                           std::vector<std::uint8_t>& anchor,
                                                           std::uint64_t& location)
{
    const SSessionBlocks blocks(source);
    if (sessionStart < blocks.first || blocks.blockSize == 0 || !hasUdfRecognition(source, blocks, sessionStart))
        return {};
    const std::vector<std::uint64_t> candidates = anchorLocations(sessionStart, sessionLength);
    bool found = false;
    for (std::size_t i = 0; i < candidates.size() && !found; ++i) {
        // An unreadable location is passed over unless it is the last. The last one throws even if
        // an earlier block was readable but held no anchor.
        if (!readBlock(source, blocks, candidates[i], anchor)) {
            if (i + 1 == candidates.size())
                throw CException();
            continue;
        }
        found = isAnchor(anchor, blocks.blockSize);
    }
    if (!found)
        throw CFilesystemCorrupt();
    tavu::ByteReader r(anchor.data(), anchor.size());
    const std::pair<std::size_t, std::size_t> extents[] = {{kMainExtentLength, kMainExtentLocation},
                                                           {kReserveExtentLength, kReserveExtentLocation}};
    for (const auto& [lengthAt, locationAt] : extents) {
        // The location is a block of the source as it stands, not relative to the session, while
        // the length is in bytes. The reserve extent is tried when the main one gives no data.
        const std::uint64_t at = r.u32LEAt(locationAt);
        std::vector<std::uint8_t> sequence = readExtent(source, blocks, at, r.u32LEAt(lengthAt));
        if (r.ok() && !sequence.empty()) {
            location = at;
            return sequence;
        }
    }
    // The anchor was valid here but neither extent could be read; location keeps the caller's
    // value.
    return {};
}

} // namespace fs::udf

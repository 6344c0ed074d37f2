#include "fs/ISOVolumeParts.h"

#include "orbx/IReadStream.h"
#include "tavu/ByteReader.h"

#include <cstring>

namespace orbx {

namespace {

constexpr std::uint8_t kTerminatorType = 255;
constexpr std::uint8_t kPrimaryType = 1;
constexpr std::uint32_t kMaxSkipStep = 0x7FFFFFFF;

bool hasStandardId(const std::uint8_t* block)
{
    return std::memcmp(block + 1, "CD001", 5) == 0;
}

bool skipBytes(IReadStream* stream, std::uint64_t bytes)
{
    while (bytes > 0) {
        const std::uint32_t step = bytes > kMaxSkipStep ? kMaxSkipStep : std::uint32_t(bytes);
        if (!stream->Skip(step))
            return false;
        bytes -= step;
    }
    return true;
}

// ECMA-119 8.4: the path table's place and size in the primary volume descriptor.
struct PathTableLocation {
    std::uint32_t size;
    std::uint32_t lBlock;
    std::uint32_t mBlock;
};

PathTableLocation pathTableLocation(const IsoRecord& primary)
{
    tavu::ByteReader r(primary.data(), primary.size());
    return {r.u32LEAt(132), r.u32LEAt(140), r.u32BEAt(148)};
}

bool readPathTableAt(IReadStream* stream, std::uint32_t block, std::uint32_t startAddress, std::uint32_t size,
                     std::vector<IsoRecord>& records)
{
    if (block < startAddress)
        return false;
    return SkipToBlock(stream, block - startAddress) && ReadPathTable(stream, size, records);
}

} // namespace

bool SkipToBlock(IReadStream* stream, std::uint64_t block, std::uint32_t blockSize)
{
    const std::uint64_t target = block * blockSize;
    const std::uint64_t position = stream->GetPosition();
    if (target < position)
        return stream->Rewind() && skipBytes(stream, target);
    return skipBytes(stream, target - position);
}

bool ReadVolumeDescriptors(IReadStream* stream, std::vector<IsoRecord>& descriptors)
{
    std::uint8_t block[kIsoBlockSize];
    for (int read = 0; read < kMaxDescriptorBlocks; ++read) {
        if (!stream->ReadExact(block, kIsoBlockSize))
            return false;
        if (block[0] == kTerminatorType) {
            // A set may end in more than one terminator: the volume's data follows the last.
            std::uint64_t after = stream->GetPosition();
            for (int more = read + 1; more < kMaxDescriptorBlocks; ++more) {
                if (!stream->ReadExact(block, kIsoBlockSize) || block[0] != kTerminatorType || !hasStandardId(block))
                    break;
                after = stream->GetPosition();
            }
            return stream->Rewind() && skipBytes(stream, after);
        }
        if (hasStandardId(block))
            descriptors.emplace_back(block, block + kIsoBlockSize);
    }
    return false;
}

bool ReadPathTable(IReadStream* stream, std::uint32_t size, std::vector<IsoRecord>& records)
{
    // The size comes from the disc: a table that would pass the stream's end is damage,
    // not a reason to allocate gigabytes.
    const std::uint64_t position = stream->GetPosition();
    const std::uint64_t streamSize = stream->GetSize();
    if (position > streamSize || size > streamSize - position)
        return false;
    IsoRecord table(size);
    if (size > 0 && !stream->ReadExact(table.data(), size))
        return false;
    // ECMA-119 9.4 Path Table Record: identifier length, extended attribute length, extent
    // (4), parent number (2), identifier, padding to an even length.
    tavu::ByteReader r(table.data(), table.size());
    while (r.remaining() > 0) {
        const std::uint8_t length = r.u8At(r.position());
        if (length == 0)
            return true;
        const std::size_t recordBytes = std::size_t(length) + (length % 2) + 8;
        tavu::ByteReader record = r.sub(recordBytes);
        if (record.failed())
            return false;
        records.emplace_back(record.data(), record.data() + recordBytes);
    }
    return true;
}

bool ReadAttachedVolumeParts(IReadStream* stream, std::uint32_t startAddress, AttachedVolumeParts& parts)
{
    parts = AttachedVolumeParts{};
    if (!stream || stream->GetSize() < 16ull * kIsoBlockSize)
        return false;
    bool ok = SkipToBlock(stream, 16) && ReadVolumeDescriptors(stream, parts.descriptors);
    bool foundPrimary = false;
    for (std::size_t i = 0; ok && i < parts.descriptors.size(); ++i)
        if (parts.descriptors[i][0] == kPrimaryType) {
            parts.primary = i;
            foundPrimary = true;
        }
    ok = ok && foundPrimary;
    if (ok) {
        const PathTableLocation where = pathTableLocation(parts.descriptors[parts.primary]);
        std::vector<IsoRecord> mTable;
        ok = readPathTableAt(stream, where.lBlock, startAddress, where.size, parts.pathTable) &&
             readPathTableAt(stream, where.mBlock, startAddress, where.size, mTable);
    }
    if (!ok)
        parts = AttachedVolumeParts{};
    return ok;
}

} // namespace orbx

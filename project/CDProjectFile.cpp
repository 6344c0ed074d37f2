/*
 * Turns the header and tables of a project file into bytes and back. For writing, fillHeader
 * derives sizes and offsets from the table lengths, and bytes() lays everything out by them. For
 * reading, HasCDProjectMagic and CDProjectSizeField judge the fixed header, so that a caller knows
 * how much to read, and ParseCDProjectImage then checks and decodes the whole block.
 */
#include "project/CDProjectFile.h"

#include "tavu/ByteReader.h"

#include <cstring>

namespace orbx {

void CDProjectImage::fillHeader(bool finalized)
{
    header = {};
    std::memcpy(header.magic, kCDProjectMagic, sizeof header.magic);
    const auto s = static_cast<std::uint32_t>(sessions.size());
    const auto t = static_cast<std::uint32_t>(tracks.size());
    header.sessionTable = kCDProjectHeaderBytes;
    // With 2 sessions and 3 tracks the track table starts at 56 + 72 = 128, and the size is 128 +
    // 96 = 224.
    header.trackTable = kCDProjectHeaderBytes + std::uint64_t(kCDProjectSessionRecordBytes) * s;
    header.size = static_cast<std::uint32_t>(header.trackTable + std::uint64_t(kCDProjectTrackRecordBytes) * t);
    header.finalized = finalized ? 1 : 0;
    header.sessionCount = s;
    header.trackCount = t;
}

std::vector<std::uint8_t> CDProjectImage::bytes() const
{
    // The buffer is sized by the header but the copies go by the vectors, so neither table may
    // change its length after fillHeader; changing the records' contents is fine.
    std::vector<std::uint8_t> out(header.size);
    std::memcpy(out.data(), &header, sizeof header);
    std::memcpy(out.data() + header.sessionTable, sessions.data(), sessions.size() * sizeof(CDProjectSessionRecord));
    std::memcpy(out.data() + header.trackTable, tracks.data(), tracks.size() * sizeof(CDProjectTrackRecord));
    return out;
}

bool HasCDProjectMagic(const std::uint8_t* header, std::size_t size)
{
    tavu::ByteReader r(header, size);
    char magic[sizeof kCDProjectMagic];
    return r.bytesAt(0, magic, sizeof magic) && std::memcmp(magic, kCDProjectMagic, sizeof magic) == 0;
}

std::uint32_t CDProjectSizeField(const std::uint8_t* header, std::size_t size)
{
    // The 0 lies below the smallest valid size, so loadFromStream's range check would refuse it.
    if (size < kCDProjectHeaderBytes)
        return 0;
    return tavu::ByteReader(header, size).u32LEAt(offsetof(CDProjectHeader, size));
}

namespace {

// Whether count records of recordBytes each fit between offset and the end of the size.
bool tableFits(std::uint64_t offset, std::uint32_t count, std::uint32_t recordBytes, std::uint32_t size)
{
    // The offset is tested first so that the subtraction cannot wrap, and the product is taken in
    // 64 bits. With size 156 and offset 56, two records of 36 fit, as 72 is at most 100.
    return offset <= size && std::uint64_t(count) * recordBytes <= size - offset;
}

} // namespace

std::optional<CDProjectImage> ParseCDProjectImage(const std::uint8_t* bytes, std::size_t size,
                                                  std::uint64_t streamSize)
{
    if (!HasCDProjectMagic(bytes, size) || size < kCDProjectHeaderBytes)
        return std::nullopt;
    tavu::ByteReader r(bytes, size);
    CDProjectImage image;
    CDProjectHeader& h = image.header;
    r.bytesAt(0, h.magic, sizeof h.magic);
    h.size = r.u32LEAt(16);
    h.sessionTable = r.u64LEAt(20);
    h.trackTable = r.u64LEAt(28);
    h.reserved[0] = r.u32LEAt(36);
    h.reserved[1] = r.u32LEAt(40);
    h.finalized = r.u32LEAt(44);
    h.sessionCount = r.u32LEAt(48);
    h.trackCount = r.u32LEAt(52);
    // The bytes given must be exactly the header and tables, neither cut short nor longer.
    if (r.failed() || h.size < kCDProjectHeaderBytes || h.size != size || h.size > streamSize)
        return std::nullopt;
    if (!tableFits(h.sessionTable, h.sessionCount, kCDProjectSessionRecordBytes, h.size) ||
        !tableFits(h.trackTable, h.trackCount, kCDProjectTrackRecordBytes, h.size))
        return std::nullopt;

    // The count has passed tableFits, so a false one cannot ask for more memory than the file's
    // own size justifies.
    image.sessions.reserve(h.sessionCount);
    std::uint64_t tracksClaimed = 0;
    for (std::uint32_t i = 0; i < h.sessionCount; ++i) {
        tavu::ByteReader s = r.subAt(static_cast<std::size_t>(h.sessionTable) + std::size_t(i) * kCDProjectSessionRecordBytes,
                                     kCDProjectSessionRecordBytes);
        CDProjectSessionRecord rec{};
        rec.recordSize = s.readU32LE();
        rec.dataLength = s.readU64LE();
        rec.dataOffset = s.readU64LE();
        rec.readMode = std::int32_t(s.readU32LE());
        rec.leadInLength = std::int32_t(s.readU32LE());
        rec.leadInInfo = std::int32_t(s.readU32LE());
        rec.trackCount = std::int32_t(s.readU32LE());
        // A negative count has to be refused before the unsigned cast below, which would turn -1
        // into 4294967295.
        if (s.failed() || rec.recordSize != kCDProjectSessionRecordBytes || rec.trackCount < 0)
            return std::nullopt;
        tracksClaimed += std::uint32_t(rec.trackCount);
        // Claiming fewer tracks than the header counts is allowed. The sum is tested in every
        // round because ApplyToDisc hands out the table session by session.
        if (tracksClaimed > h.trackCount)
            return std::nullopt;
        // Written as a subtraction because offset plus length could overflow 64 bits. With an
        // offset of 156 in a stream of 1000 bytes, the length may be up to 844.
        if (rec.dataOffset > streamSize || rec.dataLength > streamSize - rec.dataOffset)
            return std::nullopt;
        image.sessions.push_back(rec);
    }

    image.tracks.reserve(h.trackCount);
    for (std::uint32_t i = 0; i < h.trackCount; ++i) {
        tavu::ByteReader t = r.subAt(static_cast<std::size_t>(h.trackTable) + std::size_t(i) * kCDProjectTrackRecordBytes,
                                     kCDProjectTrackRecordBytes);
        CDProjectTrackRecord rec{};
        rec.recordSize = t.readU32LE();
        rec.trackMode = std::int32_t(t.readU32LE());
        rec.pregap = std::int32_t(t.readU32LE());
        rec.start = std::int32_t(t.readU32LE());
        rec.length = std::int32_t(t.readU32LE());
        rec.control = std::int32_t(t.readU32LE());
        rec.sectorFormat = std::int32_t(t.readU32LE());
        rec.number = std::int32_t(t.readU32LE());
        if (t.failed() || rec.recordSize != kCDProjectTrackRecordBytes)
            return std::nullopt;
        image.tracks.push_back(rec);
    }
    return image;
}

} // namespace orbx

#include "fs/ISORecords.h"

#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/INameConverter.h"
#include "orbx/IReadStream.h"
#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace orbx {

namespace {

constexpr std::int32_t kFixedRecordBytes = 33;  // ECMA-119 9.1: bytes before the identifier
constexpr std::uint8_t kDirectoryFlag = 0x02;

std::int64_t capped(std::int64_t v, std::int64_t cap) { return v < cap ? v : cap; }

std::int32_t isoLevelCap(std::uint32_t flags)
{
    if (flags & fsflags::Level1) return 12;
    if (flags & fsflags::Level2) return 32;
    if (flags & fsflags::Romeo) return 255;
    return 0;
}

// Where each part of an identifier begins and ends: [0, dot) base, [dot, semicolon)
// extension, [semicolon, length) version.
struct IdentifierParts {
    std::uint32_t baseEnd, extensionBegin, extensionEnd, versionBegin;
    bool hasDot, hasVersion;
};

IdentifierParts split(const std::uint8_t* id, std::uint32_t length)
{
    IdentifierParts p{length, length, length, length, false, false};
    std::uint32_t dot = length;
    for (std::uint32_t k = length; k-- > 0;)
        if (id[k] == '.') { dot = k; break; }
    p.hasDot = dot < length;
    std::uint32_t semicolon = length;
    for (std::uint32_t k = p.hasDot ? dot + 1 : 0; k < length; ++k)
        if (id[k] == ';') { semicolon = k; break; }
    if (!p.hasDot && semicolon == length)
        for (std::uint32_t k = length; k-- > 0;)
            if (id[k] == ';') { semicolon = k; break; }
    p.hasVersion = semicolon < length;
    p.baseEnd = p.hasDot ? dot : semicolon;
    p.extensionBegin = p.hasDot ? dot : length;
    p.extensionEnd = p.hasDot ? semicolon : length;
    p.versionBegin = semicolon;
    return p;
}

std::int32_t copyPart(const std::uint8_t* id, std::uint32_t begin, std::uint32_t end, std::uint8_t* out)
{
    if (out && end > begin)
        std::memcpy(out, id + begin, end - begin);
    return std::int32_t(end - begin);
}

} // namespace

std::int64_t EntryRecordBytes(std::int32_t n, std::uint32_t flags)
{
    const std::int64_t xa = (flags & fsflags::XA) ? 14 : 0;
    std::int64_t iso = 0;
    if (const std::int32_t cap = isoLevelCap(flags))
        iso = capped(n, cap) + xa + ((flags & fsflags::Level1) ? 34 : 33);
    const std::int64_t joliet = (flags & fsflags::Joliet) ? capped(2ll * n, 128) + xa + 33 : 0;
    std::int64_t udf = 0;
    if (flags & fsflags::AnyUdf)
        udf = n < 255 ? ((std::int64_t(n) + 42) / 4) * 4 : 296;
    return iso + joliet + udf;
}

std::int64_t DirectoryRecordBytes(std::int32_t n, std::uint32_t flags)
{
    const bool xa = flags & fsflags::XA;
    std::int64_t isoDot = 0, isoPath = 0;
    if (flags & fsflags::Level1) {
        isoDot = xa ? 49 : 35;
    } else if (flags & (fsflags::Level2 | fsflags::Romeo)) {
        isoDot = xa ? 48 : 34;
    }
    if (flags & (fsflags::Level1 | fsflags::Level2 | fsflags::Romeo)) {
        const std::int64_t cap = (flags & fsflags::Level1) ? 8 : 32;
        isoPath = capped(n, cap) + 8 + ((n % 2 != 0 && n <= cap) ? 1 : 0);
    }
    const std::int64_t jolietDot = (flags & fsflags::Joliet) ? (xa ? 49 : 35) : 0;
    const std::int64_t jolietPath = (flags & fsflags::Joliet) ? capped(2ll * n, 128) + 8 : 0;
    const std::int64_t udfDot = (flags & fsflags::AnyUdf) ? 40 : 0;
    return EntryRecordBytes(n, flags) + 2 * (isoDot + jolietDot + udfDot) + isoPath + jolietPath;
}

std::int32_t GetRecordLength(INameConverter* converter, std::uint32_t key, IString* name, bool isFile,
                             std::int32_t systemUseLength)
{
    const std::uint32_t l = converter ? converter->GetConvertedLength(key, name, isFile ? 0 : 1) : 0xFFFFFFFFu;
    if (l == 0xFFFFFFFFu || l > 255)
        return -1;
    const std::int32_t L = std::int32_t(l), S = systemUseLength;
    return 34 + L - L % 2 + S + S % 2;
}

bool FillDirectoryRecord(std::uint8_t* record, INameConverter* converter, std::uint32_t key, IString* name,
                         bool isFile, const std::uint8_t date[7], std::int32_t systemUseLength)
{
    const std::int32_t length = GetRecordLength(converter, key, name, isFile, systemUseLength);
    if (length < 0 || length > 255)
        return false;
    std::memset(record, 0, std::size_t(length));
    record[0] = std::uint8_t(length);
    std::memcpy(record + 18, date, 7);
    const std::uint8_t sequence[4] = {1, 0, 0, 1};
    std::memcpy(record + 28, sequence, 4);
    record[32] = std::uint8_t(converter->GetConvertedLength(key, name, isFile ? 0 : 1));
    return converter->ConvertName(key, record + kFixedRecordBytes, name, isFile ? 0 : 1);
}

void FillDotRecord(std::uint8_t* record, std::uint8_t which, const std::uint8_t date[7], std::int32_t systemUseLength)
{
    const std::int32_t length = 34 + systemUseLength + systemUseLength % 2;
    std::memset(record, 0, std::size_t(length));
    record[0] = std::uint8_t(length);
    std::memcpy(record + 18, date, 7);
    record[25] = kDirectoryFlag;
    const std::uint8_t sequence[4] = {1, 0, 0, 1};
    std::memcpy(record + 28, sequence, 4);
    record[32] = 1;
    record[33] = which;
}

void FillXASystemUse(std::uint8_t* record, std::uint8_t identifierLength, XAEntry kind, std::uint8_t fileNumber)
{
    // CD-ROM XA system use: owner and group (4), attributes (2, big-endian), "XA", file
    // number, 5 reserved bytes.
    std::uint8_t* su = record + 34 + identifierLength - identifierLength % 2;
    std::memset(su, 0, 14);
    su[6] = 'X';
    su[7] = 'A';
    std::uint16_t attributes = 0;
    switch (kind) {
    case XAEntry::File: attributes = 0x0D55; break;
    case XAEntry::Form2File: attributes = 0x1555; break;
    case XAEntry::Directory: attributes = 0x8D55; fileNumber = 0; break;
    case XAEntry::Other: return;
    }
    su[4] = std::uint8_t(attributes >> 8);
    su[5] = std::uint8_t(attributes);
    su[8] = fileNumber;
}

std::int32_t GetIdentifierBase(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out)
{
    const IdentifierParts p = split(identifier, length);
    return copyPart(identifier, 0, p.baseEnd, out);
}

std::int32_t GetIdentifierExtension(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out)
{
    const IdentifierParts p = split(identifier, length);
    return p.hasDot ? copyPart(identifier, p.extensionBegin, p.extensionEnd, out) : 0;
}

std::int32_t GetIdentifierVersion(const std::uint8_t* identifier, std::uint32_t length, std::uint8_t* out)
{
    const IdentifierParts p = split(identifier, length);
    return p.hasVersion ? copyPart(identifier, p.versionBegin, length, out) : 0;
}

std::uint32_t PathTableRecordLength(std::int32_t identifierLength)
{
    return std::uint32_t(identifierLength + identifierLength % 2 + 8);
}

bool IsISODChar(std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
}

void WidenToUCS2BE(const char* ascii, std::uint8_t* out, std::uint32_t count)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        out[2 * k] = 0;
        out[2 * k + 1] = std::uint8_t(ascii[k]);
    }
}

bool IsSelfRecord(const std::uint8_t* record)
{
    return record[32] == 1 && record[33] == 0;
}

bool IsParentRecord(const std::uint8_t* record)
{
    return record[32] == 1 && record[33] == 1;
}

IReadStream* OpenExtentStream(IManager* manager, IReadStream* base, std::uint32_t startAddress, const IsoRecord& record,
                              bool roundUp)
{
    tavu::ByteReader r(record.data(), record.size());
    const std::uint32_t extent = r.u32LEAt(2);
    std::uint64_t length = r.u32LEAt(10);
    const std::uint8_t interleave = r.u8At(27);
    if (r.failed() || record.size() < 34 || interleave != 0 || extent < startAddress || !manager || !base)
        return nullptr;
    if (roundUp)
        length = (length + kIsoBlockSize - 1) / kIsoBlockSize * kIsoBlockSize;
    const std::uint64_t offset = std::uint64_t(extent - startAddress) * kIsoBlockSize;
    return manager->CreateSectionedReadStream(base, offset, length, nullptr);
}

bool ReadDirectoryRecords(IManager* manager, IReadStream* base, std::uint32_t startAddress, const IsoRecord& record,
                          std::vector<IsoRecord>& records)
{
    tavu::ByteReader r(record.data(), record.size());
    const std::uint8_t flags = r.u8At(25);
    if (r.failed() || !(flags & kDirectoryFlag))
        return false;
    Ref<IReadStream> extent = Ref<IReadStream>::adopt(OpenExtentStream(manager, base, startAddress, record, false));
    if (!extent)
        return false;
    std::uint64_t left = extent->GetSize();
    std::uint8_t piece[kIsoBlockSize];
    while (left > 0) {
        const std::uint32_t size = left < kIsoBlockSize ? std::uint32_t(left) : kIsoBlockSize;
        if (!extent->ReadExact(piece, size))
            return false;
        left -= size;
        tavu::ByteReader p(piece, size);
        while (p.remaining() > 0) {
            const std::uint8_t length = p.u8At(p.position());
            if (length < 34 || length > p.remaining())
                break;
            const std::uint8_t identifierLength = p.u8At(p.position() + 32);
            tavu::ByteReader one = p.sub(length);
            // A record whose identifier runs past its own end is damage: passed over, so
            // that the entries after it are still found.
            if (kFixedRecordBytes + identifierLength > length)
                continue;
            records.emplace_back(one.data(), one.data() + length);
        }
    }
    return true;
}

} // namespace orbx

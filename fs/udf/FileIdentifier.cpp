#include "fs/udf/FileIdentifier.h"

#include "fs/CUnsupported.h"

#include "tavu/ByteReader.h"

#include <algorithm>
#include <cstring>

namespace fs::udf {

namespace {

constexpr std::size_t kFixed = 38;
constexpr std::uint16_t kFidTag = 257;

void put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::size_t rounded(std::size_t n) { return (n + 3) & ~std::size_t(3); }

std::uint16_t implementationUse(const Fid& f) { return std::uint16_t(f[36] | f[37] << 8); }

} // namespace

std::uint64_t EncodeDString(const wchar_t* text, int compression, std::uint8_t* out, std::uint64_t fieldLength)
{
    std::uint64_t n = 0;
    while (text && text[n])
        ++n;
    const bool fixed = fieldLength != kNoField;
    std::uint64_t size = n == 0 ? 0 : (compression == 16 ? 2 * n : n) + (fixed ? 2 : 1);
    if (fixed && fieldLength >= 4 && size > fieldLength - 2) {
        size = fieldLength - 2;
        n = compression == 16 ? (fieldLength - 4) / 2 : fieldLength - 4;
    }
    if (fixed && fieldLength < 4) {
        size = 0;
        n = 0;
    }
    if (!out)
        return size;
    if (fixed)
        std::memset(out, 0, std::size_t(fieldLength));
    if (n == 0)
        return size;
    std::uint8_t* p = out;
    *p++ = std::uint8_t(compression);
    for (std::uint64_t k = 0; k < n; ++k) {
        const std::uint16_t c = std::uint16_t(text[k]);
        if (compression == 16)
            *p++ = std::uint8_t(c >> 8);
        *p++ = std::uint8_t(c);
    }
    if (fixed)
        out[fieldLength - 1] = std::uint8_t(size - 1);
    return size;
}

std::size_t FidSize(const std::uint8_t* fid, std::size_t available)
{
    tavu::ByteReader r(fid, available);
    const std::size_t identifier = r.u8At(19), use = r.u16LEAt(36);
    return r.ok() ? rounded(kFixed + use + identifier) : 0;
}

Fid NewFid(std::uint8_t identifierLength, std::uint16_t implementationUseLength, std::uint16_t descriptorVersion,
           std::uint16_t serialNumber)
{
    Fid f(rounded(kFixed + implementationUseLength + identifierLength));
    put16(f.data(), kFidTag);
    put16(f.data() + 2, descriptorVersion);
    put16(f.data() + 6, serialNumber);
    put16(f.data() + 10, std::uint16_t(f.size() - 16));
    f[19] = identifierLength;
    put16(f.data() + 36, implementationUseLength);
    return f;
}

namespace {

void writeIcb(Fid& f, const FidIcb& icb)
{
    put32(f.data() + 20, std::uint32_t(icb.extentLength & 0x3FFFFFFFu));
    put32(f.data() + 24, icb.block);
    put16(f.data() + 28, icb.partition);
    // The long_ad's implementation use: two bytes of flags, then the unique id's low half.
    put16(f.data() + 30, 0);
    put32(f.data() + 32, icb.uniqueId);
}

} // namespace

Fid MakeChildFid(const wchar_t* name, int compression, std::uint8_t characteristics, const FidIcb& icb,
                 std::uint16_t descriptorVersion, std::uint16_t serialNumber)
{
    const std::uint64_t length = EncodeDString(name, compression, nullptr, kNoField);
    // L_FI is one byte: a longer identifier cannot be recorded.
    if (length > 255)
        throw CUnsupported();
    Fid f = NewFid(std::uint8_t(length), 0, descriptorVersion, serialNumber);
    put16(f.data() + 16, 1);
    f[18] = characteristics;
    writeIcb(f, icb);
    EncodeDString(name, compression, f.data() + kFixed, kNoField);
    return f;
}

Fid MakeParentFid(const FidIcb& icb, std::uint16_t descriptorVersion, std::uint16_t serialNumber)
{
    Fid f = NewFid(0, 0, descriptorVersion, serialNumber);
    put16(f.data() + 16, 1);
    f[18] = kFidParent;
    writeIcb(f, {icb.extentLength, icb.block, icb.partition, 0});
    return f;
}

Fid ResizeFid(const Fid& fid, int identifierLength, int implementationUseLength)
{
    const std::size_t oldIdentifier = fid[19], oldUse = implementationUse(fid);
    const std::size_t f = identifierLength < 0 ? oldIdentifier : std::size_t(identifierLength);
    const std::size_t u = implementationUseLength < 0 ? oldUse : std::size_t(implementationUseLength);
    Fid out(rounded(kFixed + u + f));
    std::memcpy(out.data(), fid.data(), 36);
    out[19] = std::uint8_t(f);
    put16(out.data() + 36, std::uint16_t(u));
    std::memcpy(out.data() + kFixed + u, fid.data() + kFixed + oldUse, std::min(f, oldIdentifier));
    std::memcpy(out.data() + kFixed, fid.data() + kFixed, std::min(u, oldUse));
    put16(out.data() + 10, std::uint16_t(out.size() - 16));
    return out;
}

bool FidBefore(const Fid& a, const Fid& b)
{
    const bool parentA = (a[18] & 0x08) != 0, parentB = (b[18] & 0x08) != 0;
    if (parentA || parentB)
        return parentA && !parentB;
    const std::uint8_t* ia = a.data() + kFixed + implementationUse(a);
    const std::uint8_t* ib = b.data() + kFixed + implementationUse(b);
    const std::size_t la = a[19], lb = b[19];
    for (std::size_t k = 0; k < std::min(la, lb); ++k)
        if (ia[k] != ib[k])
            return ia[k] < ib[k];
    if (la != lb)
        return la < lb;
    return std::uint16_t(a[16] | a[17] << 8) < std::uint16_t(b[16] | b[17] << 8);
}

void WriteImplementationEntity(const ImplementationEntity& entity, std::uint8_t out[32])
{
    std::memset(out, 0, 32);
    for (std::size_t k = 0; k < 23 && entity.text && entity.text[k]; ++k)
        out[1 + k] = std::uint8_t(entity.text[k]);
    out[24] = entity.osClass;
    out[25] = entity.osIdentifier;
    put16(out + 26, entity.value1);
    put16(out + 28, entity.value2);
}

std::uint64_t PackFids(std::vector<Fid>& fids, std::uint64_t blockSize, const ImplementationEntity& entity)
{
    std::uint64_t left = blockSize, total = 0;
    for (std::size_t i = 0; i < fids.size(); ++i) {
        const std::uint64_t size = fids[i].size();
        left -= std::min(left, size);
        total += size;
        if (i + 1 == fids.size())
            break;
        if (left == 0) {
            left = blockSize;
            continue;
        }
        const std::uint64_t next = fids[i + 1].size();
        const std::uint64_t nextUse = implementationUse(fids[i + 1]);
        const std::uint64_t behind = nextUse >= 32 ? 0 : 32 - nextUse;
        if (left >= next && left - next >= behind)
            continue;
        const std::size_t oldUse = implementationUse(fids[i]);
        fids[i] = ResizeFid(fids[i], -1, int(oldUse + left));
        if (oldUse < 32 && oldUse + left >= 32)
            WriteImplementationEntity(entity, fids[i].data() + kFixed);
        total += left;
        left = blockSize;
    }
    return total;
}

} // namespace fs::udf

#include "fs/udf/DescriptorTag.h"

#include "tavu/ByteReader.h"

#include <array>

namespace fs::udf {

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ kPolynomial : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = makeCrcTable();

constexpr std::size_t kChecksumByte = 4;

} // namespace

std::uint32_t CalcDescriptorCrc(const std::uint8_t* data, std::int32_t length)
{
    std::uint16_t crc = 0;
    for (std::int32_t i = 0; i < length; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

bool CheckDescriptorTag(const std::uint8_t* tag, std::int32_t available)
{
    if (!tag || available < kTagSize)
        return false;
    tavu::ByteReader r(tag, static_cast<std::size_t>(available));
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < std::size_t(kTagSize); ++i)
        if (i != kChecksumByte)
            sum = static_cast<std::uint8_t>(sum + r.u8At(i));
    if (sum != r.u8At(kChecksumByte))
        return false;
    const std::int32_t crcLength = r.u16LEAt(10);
    if (crcLength + kTagSize > available)
        return false;
    if (!r.ok() || !r.has(kTagSize, std::size_t(crcLength)))
        return false;
    return CalcDescriptorCrc(tag + kTagSize, crcLength) == r.u16LEAt(8);
}

std::uint16_t GetTagIdentifier(const std::uint8_t* tag, std::int32_t available)
{
    if (!tag || available < 2)
        return 0;
    tavu::ByteReader r(tag, static_cast<std::size_t>(available));
    return r.u16LEAt(0);
}

const std::uint8_t* GetNextDescriptor(const std::uint8_t* descriptor, const std::uint8_t* end,
                                      std::uint64_t blockSize)
{
    if (!descriptor || end <= descriptor || blockSize == 0)
        return nullptr;
    const std::uint64_t left = static_cast<std::uint64_t>(end - descriptor);
    const std::int32_t available = left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(left);
    const std::uint16_t id = GetTagIdentifier(descriptor, available);
    const bool steps = (id >= tag_id::PrimaryVolume && id <= tag_id::UnallocatedSpace) ||
                       id == tag_id::LogicalVolumeIntegrity;
    // The recorded length of every descriptor here rounds up to one block; a logical volume
    // descriptor with a map table beyond its first block is not stepped over further.
    if (!steps || left / blockSize < 2)
        return nullptr;
    return descriptor + blockSize;
}

} // namespace fs::udf

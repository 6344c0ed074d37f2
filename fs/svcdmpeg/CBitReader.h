#pragma once
// CBitReader: bit fields of an MPEG header, most significant bit of each byte first.
//
// Positions count bits from the reader's bit offset (for every header the first bit of its
// 00 00 01 xx start code); the limit counts bits from the data start. A field that would
// end past the limit throws EOS, so a header parser reads its fields without checks of its
// own and a truncated header ends the parse of its pack in one place.
#include <cstdint>

namespace svcdmpeg {

class CBitReader {
public:
    struct EOS {};

    CBitReader(const std::uint8_t* data, std::int32_t bitOffset, std::int32_t bitLimit)
        : data_(data), bitOffset_(bitOffset), bitLimit_(bitLimit) {}

    // The count bits (at most 32) that begin position bits after the offset; a count of 0
    // gives 0 wherever it lies.
    std::uint32_t GetBits(std::int32_t position, std::int32_t count) const
    {
        if (count <= 0)
            return 0;
        const std::int64_t start = std::int64_t(position) + bitOffset_;
        if (position < 0 || count > 32 || start + count > bitLimit_)
            throw EOS{};
        const std::int64_t first = start >> 3, last = (start + count - 1) >> 3;
        std::uint64_t acc = 0;
        for (std::int64_t b = first; b <= last; ++b)
            acc = acc << 8 | data_[b];
        const int shift = int((last + 1) * 8 - (start + count));
        return std::uint32_t((acc >> shift) & ((std::uint64_t(1) << count) - 1));
    }
    bool Bit(std::int32_t position) const { return GetBits(position, 1) != 0; }

    // Whether count bits from position lie inside the limit.
    bool Has(std::int32_t position, std::int32_t count) const
    {
        return position >= 0 && std::int64_t(position) + bitOffset_ + count <= bitLimit_;
    }

    const std::uint8_t* data() const { return data_; }
    std::int32_t bitOffset() const { return bitOffset_; }
    std::int32_t bitLimit() const { return bitLimit_; }

private:
    const std::uint8_t* data_;
    std::int32_t bitOffset_;
    std::int32_t bitLimit_;
};

} // namespace svcdmpeg

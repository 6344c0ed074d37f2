/*
 * Delivers a source's bytes with neighbours exchanged, in reads of whatever length. Read,
 * ReadExact and Skip share position_, which counts delivered bytes, and a carry of one byte; the
 * source itself is advanced in whole pairs and so may stand one byte ahead of position_.
 */
#include "format/CByteSwappedReadStream.h"

#include <utility>

namespace orbx {

CByteSwappedReadStream::CByteSwappedReadStream(IReadStream* source) : source_(source) {}

bool CByteSwappedReadStream::takePair(std::uint8_t* first)
{
    std::uint8_t pair[2];
    const std::uint32_t got = source_->Read(pair, 2);
    if (got == 0)
        return false;
    if (got == 1) {
        *first = pair[0];
        return true;
    }
    *first = pair[1];
    carry_ = pair[0];
    hasCarry_ = true;
    return true;
}

std::uint32_t CByteSwappedReadStream::Read(void* buffer, std::uint32_t length)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::uint32_t n = 0;
    if (length && hasCarry_) {
        out[n++] = carry_;
        hasCarry_ = false;
    }
    // Only whole pairs go straight into the caller's buffer; an odd remainder is left to takePair.
    // For source bytes A B C D a Read of 3 swaps A B to B A, then takes C D, delivers D and keeps
    // C for the next call.
    const std::uint32_t even = (length - n) & ~1u;
    const std::uint32_t got = even ? source_->Read(out + n, even) : 0;
    for (std::uint32_t i = 0; i + 1 < got; i += 2)
        std::swap(out[n + i], out[n + i + 1]);
    n += got;
    if (got == even && n < length && takePair(out + n))
        ++n;
    position_ += n;
    return n;
}

bool CByteSwappedReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    const std::uint64_t size = GetSize();
    if (position_ > size || length > size - position_)
        return false;
    return Read(buffer, length) == length;
}

bool CByteSwappedReadStream::Skip(std::uint32_t length)
{
    const std::uint64_t size = GetSize();
    if (position_ > size || length > size - position_)
        return false;
    std::uint32_t left = length;
    if (left && hasCarry_) {
        hasCarry_ = false;
        --left;
    }
    const std::uint32_t pairs = left & ~1u;
    if (pairs && !source_->Skip(pairs))
        return false;
    std::uint8_t unused = 0;
    if (left % 2 && !takePair(&unused))
        return false;
    position_ += length;
    return true;
}

bool CByteSwappedReadStream::Rewind()
{
    // The carry belongs to the old position and would otherwise come out as the first byte after
    // the rewind.
    position_ = 0;
    hasCarry_ = false;
    return source_->Rewind();
}

} // namespace orbx

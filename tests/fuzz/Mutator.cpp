/*
 * Makes the inputs of a pass by damaging seeds at random, in a way that can be repeated. inputAt
 * builds a generator from the seed and the index, next picks a seed file and applies a few steps
 * to a copy, and each step makes one kind of change. Every choice draws from the same state, so
 * adding, removing or reordering a draw changes the inputs that known indexes stand for.
 */
#include "Mutator.h"

#include <algorithm>

namespace fuzz {

Mutator::Mutator(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}

std::uint64_t Mutator::random()
{
    // splitmix64: every state gives a well-mixed output, so neighbouring seeds differ at once.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::size_t Mutator::position(const Bytes& b)
{
    if (b.empty()) return 0;
    std::size_t range = b.size();
    // Half of the draws stay within the first 64 KB, so the headers of a large input are hit more
    // often than an even spread would allow.
    if (random() & 1) range = std::min<std::size_t>(range, 65536);
    return static_cast<std::size_t>(below(range));
}

void Mutator::step(Bytes& b, const std::vector<Bytes>& seeds)
{
    static constexpr std::uint8_t special[] = {0x00, 0xFF, 0x7F, 0x80};
    switch (below(8)) {
    case 0:  // flip one bit
        if (!b.empty()) b[position(b)] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
    case 1:  // one byte to a special value
        if (!b.empty()) b[position(b)] = special[below(4)];
        break;
    case 2:  // one byte to anything
        if (!b.empty()) b[position(b)] = static_cast<std::uint8_t>(random());
        break;
    case 3: {  // a length field of 1, 2, 4 or 8 bytes, either byte order, to 0, -1 or huge
        if (b.empty()) break;
        std::size_t width = std::size_t(1) << below(4);
        std::size_t at = position(b);
        // Moves the field back to fit: 8 bytes at 10 of a 12-byte input go to 4. An input of 3
        // bytes is overwritten whole, with the width cut to 3.
        if (at + width > b.size()) at = b.size() >= width ? b.size() - width : 0;
        width = std::min(width, b.size() - at);
        std::uint64_t value;
        switch (below(4)) {
        case 0: value = 0; break;
        case 1: value = ~0ull; break;
        case 2: value = 0x7FFFFFFFull << (8 * (width > 4 ? 4 : 0)) | 0xFFFFFFFFull; break;
        default: value = 0x80000000ull; break;
        }
        bool bigEndian = random() & 1;
        for (std::size_t i = 0; i < width; ++i) {
            std::size_t shift = 8 * (bigEndian ? width - 1 - i : i);
            b[at + i] = static_cast<std::uint8_t>(shift < 64 ? value >> shift : 0);
        }
        break;
    }
    case 4: {  // insert a run of one value or of random bytes
        std::size_t at = b.empty() ? 0 : position(b);
        std::size_t n = 1 + below(below(2) ? 16 : 4096);
        Bytes run(n, special[below(4)]);
        if (random() & 1)
            for (auto& c : run) c = static_cast<std::uint8_t>(random());
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        break;
    }
    case 5: {  // delete a run
        if (b.empty()) break;
        std::size_t at = position(b);
        std::size_t n = std::min<std::size_t>(1 + below(below(2) ? 16 : 4096), b.size() - at);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
    }
    case 6: {  // truncate
        // The new size is below the old one, so at least one byte goes and the input may become
        // empty.
        if (!b.empty()) b.resize(below(b.size()));
        break;
    }
    default: {  // splice: this one's head, another seed's tail
        const Bytes& other = seeds[below(seeds.size())];
        std::size_t head = b.empty() ? 0 : position(b);
        std::size_t tail = other.empty() ? 0 : static_cast<std::size_t>(below(other.size()));
        b.resize(head);
        b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(tail), other.end());
        break;
    }
    }
}

Bytes Mutator::next(const std::vector<Bytes>& seeds)
{
    Bytes b = seeds[below(seeds.size())];
    // One input in 64 is a seed left as it was.
    if (below(64) == 0) return b;
    for (std::uint64_t n = 1 + below(4); n > 0; --n) step(b, seeds);
    return b;
}

Bytes inputAt(std::uint64_t seed, std::uint64_t index, const std::vector<Bytes>& seeds)
{
    // A fresh generator per index lets one input be rebuilt without making those before it.
    Mutator m(seed ^ (index * 0xD1B54A32D192ED03ull));
    return m.next(seeds);
}

} // namespace fuzz

#pragma once
// Damaged inputs made from sound ones, the same sequence for the same seed on every run: byte
// flips, bytes set to the values that parsers treat specially, inserted and deleted runs,
// length fields set to 0, -1 and huge, and splices of two seeds.
#include <cstdint>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

class Mutator {
public:
    explicit Mutator(std::uint64_t seed);

    // A mutation of one of the seeds (one to four steps, sometimes none: the sound seed must
    // be judged too). seeds must not be empty.
    Bytes next(const std::vector<Bytes>& seeds);

    // One mutation step on the bytes.
    void damage(Bytes& b, const std::vector<Bytes>& seeds) { step(b, seeds); }

    std::uint64_t random();
    std::uint64_t below(std::uint64_t n) { return n ? random() % n : 0; }

private:
    void step(Bytes& b, const std::vector<Bytes>& seeds);
    // A position that lies in the first 64 KiB half of the time: the headers and descriptors
    // of most formats lie there, and a large image would otherwise dilute them.
    std::size_t position(const Bytes& b);

    std::uint64_t state_;
};

// The input of a numbered step of a pass, made without the steps before it: a crash found
// at step 812345 is rebuilt on its own.
Bytes inputAt(std::uint64_t seed, std::uint64_t index, const std::vector<Bytes>& seeds);

} // namespace fuzz

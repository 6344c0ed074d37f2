#pragma once
// MT19937, the 32-bit Mersenne twister: its outputs equal those of any conforming MT19937
// seeded the same way. No lock: calls on one generator must not overlap.
#include "tavu/CObject.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

class CMersenneTwisterRandomNumberGenerator : public CObject {
public:
    static constexpr std::int32_t StateSize = 624;
    static constexpr std::uint32_t DefaultSeed = 5489;

    // Chooses a generator that was never seeded: its first output seeds it with DefaultSeed.
    struct NoSeed {};

    // Seeds with the low 32 bits of the time manager's current time in milliseconds.
    CMersenneTwisterRandomNumberGenerator();
    explicit CMersenneTwisterRandomNumberGenerator(std::uint32_t seedValue);
    explicit CMersenneTwisterRandomNumberGenerator(NoSeed) {}

    // The state is regenerated before the next output.
    void seed(std::uint32_t value);
    std::uint32_t nextUInt32();

private:
    // index_ after seeding: every state word delivered, regenerate first.
    static constexpr std::int32_t Exhausted = StateSize;
    // index_ of a generator never seeded; the first output seeds with DefaultSeed.
    static constexpr std::int32_t Unseeded = StateSize + 1;

    void regenerate();

    std::uint32_t state_[StateSize];
    std::int32_t index_ = Unseeded;
};

// The process-wide generator, a singleton of the registry made on first use. The returned
// reference is the caller's.
P<CMersenneTwisterRandomNumberGenerator> getRandomNumberGenerator();

} // namespace tavu

#include "tavu/CMersenneTwisterRandomNumberGenerator.h"

#include "tavu/CGlobalObjFactory.h"
#include "tavu/ITimeManager.h"

namespace tavu {

namespace {
constexpr std::int32_t MiddleDistance = 397;
constexpr std::uint32_t TwistMatrix = 0x9908b0dfU;
constexpr std::uint32_t UpperMask = 0x80000000U;
constexpr std::uint32_t LowerMask = 0x7fffffffU;
constexpr std::uint32_t InitMultiplier = 1812433253U;
constexpr std::uint32_t TemperingMaskB = 0x9d2c5680U;
constexpr std::uint32_t TemperingMaskC = 0xefc60000U;
} // namespace

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator()
{
    seed(static_cast<std::uint32_t>(getTimeManager()->getCurrentTimeMillis()));
}

CMersenneTwisterRandomNumberGenerator::CMersenneTwisterRandomNumberGenerator(std::uint32_t seedValue)
{
    seed(seedValue);
}

void CMersenneTwisterRandomNumberGenerator::seed(std::uint32_t value)
{
    state_[0] = value;
    for (std::int32_t i = 1; i < StateSize; ++i)
        state_[i] = InitMultiplier * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    index_ = Exhausted;
}

void CMersenneTwisterRandomNumberGenerator::regenerate()
{
    for (std::int32_t i = 0; i < StateSize; ++i) {
        std::uint32_t y = (state_[i] & UpperMask) | (state_[(i + 1) % StateSize] & LowerMask);
        state_[i] = state_[(i + MiddleDistance) % StateSize] ^ (y >> 1) ^ ((y & 1U) ? TwistMatrix : 0U);
    }
    index_ = 0;
}

std::uint32_t CMersenneTwisterRandomNumberGenerator::nextUInt32()
{
    if (index_ == Unseeded) seed(DefaultSeed);
    if (index_ >= Exhausted) regenerate();
    std::uint32_t y = state_[index_++];
    y ^= y >> 11;
    y ^= (y << 7) & TemperingMaskB;
    y ^= (y << 15) & TemperingMaskC;
    y ^= y >> 18;
    return y;
}

namespace {

void createRandomNumberGenerator(P<CMersenneTwisterRandomNumberGenerator>& out)
{
    out = P<CMersenneTwisterRandomNumberGenerator>::adopt(new CMersenneTwisterRandomNumberGenerator());
}

} // namespace

P<CMersenneTwisterRandomNumberGenerator> getRandomNumberGenerator()
{
    static const char key = 0;
    return CGlobalObjFactory::access<CMersenneTwisterRandomNumberGenerator>(&key, createRandomNumberGenerator);
}

} // namespace tavu

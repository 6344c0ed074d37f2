#pragma once
#include "tavu/CObject.h"
#include "tavu/ICharEncoding.h"

namespace tavu {

// What the encodings share: counting, offsets and batch decoding built on each one's own
// single-character operations. Encodings with fixed-size characters override the counting
// with arithmetic.
class CCharEncoding : public CObject, public virtual ICharEncoding {
public:
    std::int32_t countChars(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t getByteOffset(const std::uint8_t* buf, std::int32_t len, std::int32_t index) const override;
    std::int32_t decodeForward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                               const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                               std::int32_t* starts) const override;
    std::int32_t decodeBackward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                                const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                                std::int32_t* starts) const override;
};

} // namespace tavu

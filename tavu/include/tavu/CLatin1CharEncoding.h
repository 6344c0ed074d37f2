#pragma once
#include "tavu/CCharEncoding.h"

namespace tavu {

class CLatin1CharEncoding : public CCharEncoding {
public:
    std::uint32_t getId() const override;
    const char* getName() const override;
    std::int32_t getMaxCharSize() const override;
    std::int32_t encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t getEncodedSize(std::uint32_t c) const override;
    std::int32_t getCharSize(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t getTerminatedLength(const std::uint8_t* buf) const override;
    std::int32_t findCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    bool canDecodeBackward() const override;
    std::int32_t findPrevCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t countChars(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const override;
    std::int32_t getByteOffset(const std::uint8_t* buf, std::int32_t len, std::int32_t index) const override;
};

} // namespace tavu

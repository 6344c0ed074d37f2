#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

// A six-byte hardware address. Prints as six upper-case hexadecimal pairs joined by "-".
class CMacAddress : public CObject {
public:
    static constexpr std::int32_t ByteCount = 6;

    explicit CMacAddress(const std::uint8_t (&bytes)[ByteCount]);
    // Accepts six pairs of hexadecimal digits, either all joined by "-" or all by ":"
    // (17 characters), or without separators (12 characters); either letter case. Any other
    // text throws CException "Could not parse mac address '<text>'".
    explicit CMacAddress(const String& text);

    const std::uint8_t* getBytes() const { return bytes_; }

    String toString() const override;

private:
    std::uint8_t bytes_[ByteCount];
};

} // namespace tavu

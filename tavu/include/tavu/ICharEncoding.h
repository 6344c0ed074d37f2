#pragma once
// How a string's bytes map to code points. Positions and lengths are byte counts within one
// buffer (buf, len); -1 means no such position or failure. No operation reads at or beyond
// len, whatever the position it is handed.
#include "tavu/IBase.h"

#include <cstdint>

namespace tavu {

class ICharEncoding : public virtual IBase {
public:
    // Four characters in memory order, e.g. "UTF8".
    virtual std::uint32_t getId() const = 0;                                                  // slot 0
    virtual const char* getName() const = 0;                                                  // slot 1
    virtual std::int32_t getMaxCharSize() const = 0;                                          // slot 2
    // Writes c at pos when it fits within len; returns the position after it, or pos
    // unchanged when c does not fit or cannot be encoded.
    virtual std::int32_t encode(std::uint32_t c, std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 3
    // Bytes that encode writes for c; 0 when c cannot be encoded; for 0 the terminator size.
    virtual std::int32_t getEncodedSize(std::uint32_t c) const = 0;                          // slot 4
    virtual std::int32_t getCharSize(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 5
    virtual std::int32_t countChars(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;   // slot 6
    virtual std::int32_t getTerminatedLength(const std::uint8_t* buf) const = 0;             // slot 7
    virtual std::int32_t getByteOffset(const std::uint8_t* buf, std::int32_t len, std::int32_t index) const = 0;  // slot 8
    virtual std::int32_t findCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 9
    // Strict: the character at pos, or -1.
    virtual std::int32_t decodeAt(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 10
    // Tolerant: the first valid character at or after pos, invalid bytes skipped.
    virtual std::int32_t decodeNext(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 11
    virtual bool canDecodeBackward() const = 0;                                               // slot 12
    virtual std::int32_t findPrevCharStart(const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 13
    // Strict: the character that ends at pos; returns its start, or -1.
    virtual std::int32_t decodeBefore(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 14
    // Tolerant: the nearest valid character before pos; returns its start, or -1.
    virtual std::int32_t decodePrevious(std::uint32_t& c, const std::uint8_t* buf, std::int32_t len, std::int32_t pos) const = 0;  // slot 15
    // Up to max characters from pos; starts (may be null) receives where each was sought.
    virtual std::int32_t decodeForward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                                       const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                                       std::int32_t* starts) const = 0;                       // slot 16
    // Up to max characters going back from pos, nearest first; returns the last one's start.
    virtual std::int32_t decodeBackward(std::uint32_t* codes, std::int32_t max, std::int32_t& count,
                                        const std::uint8_t* buf, std::int32_t len, std::int32_t pos,
                                        std::int32_t* starts) const = 0;                      // slot 17
};

} // namespace tavu

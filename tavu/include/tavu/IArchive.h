#pragma once
#include <cstdint>

namespace tavu {

// Where serialisable objects write themselves and read themselves back. The byte order of a
// count is the archive's own.
class IArchive {
public:
    virtual void writeCount(std::int32_t count) = 0;
    // False when the archive has no whole count left.
    virtual bool readCount(std::int32_t& count) = 0;
    virtual void writeBytes(const std::uint8_t* data, std::int32_t count) = 0;
    // May deliver fewer than `count` bytes only at the end of the data; returns how many.
    virtual std::int32_t readBytes(std::uint8_t* data, std::int32_t count) = 0;

protected:
    ~IArchive() = default;
};

} // namespace tavu

#pragma once
#include "chf/CBaseStream.h"

#include <cstddef>
#include <cstdint>

namespace chf {

// A raw stream in memory, for chunk files that are built before they are copied out.
class CMemStream : public CBaseStream {
public:
    // A memory stream holds less than 4 GiB; a larger size is a memory failure.
    static constexpr std::int64_t MaxSize = 0xFFFFFFFFll;

    CMemStream() = default;

    // The content: the first size() bytes of the block (null while the stream is empty).
    // Owned by the stream; valid until the next operation that changes the size.
    const unsigned char* getData() const { return data_; }

    std::int64_t tell() override { return position_; }
    std::int64_t size() override { return size_; }
    // 0..size(); the size itself is allowed.
    void seek(std::int64_t position) override;
    void write(const void* source, std::int32_t length) override;
    // Fails without reading anything when fewer than `length` bytes remain.
    void read(void* target, std::int32_t length) override;

    void shrinkTo(std::int64_t newSize) override;
    void growTo(std::int64_t newSize) override;
    [[noreturn]] void raiseError(StreamErrorCode code) override;

protected:
    ~CMemStream() override;

private:
    void resize(std::int64_t newSize);
    void reserve(std::int64_t needed);

    unsigned char* data_ = nullptr;
    std::int64_t capacity_ = 0;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
};

} // namespace chf

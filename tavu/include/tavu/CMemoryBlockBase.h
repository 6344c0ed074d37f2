#pragma once
#include "tavu/CObject.h"
#include "tavu/IMemoryBlock.h"

namespace tavu {

// What both block kinds share: every operation but the ones that own the buffer. Negative
// sizes and ranges outside the block throw CInvalidArgError.
class CMemoryBlockBase : public CObject, public virtual IMemoryBlock {
public:
    // Serialised form: a 32-bit byte count, then the bytes.
    static constexpr std::int32_t MaxSerializedSize = 0x40000000;

    void reserve(std::int32_t minimum) override;
    std::int32_t getCapacity() const override { return capacity_; }
    void setSize(std::int32_t size) override;
    std::int32_t getSize() const override { return size_; }
    void fill(std::uint8_t value) override;
    std::uint8_t* getData() override { return data_; }
    const std::uint8_t* getConstData() const override { return data_; }
    std::int32_t compare(const IMemoryBlock* other) const override;
    bool startsWith(const IMemoryBlock* prefix) const override;
    void erase(std::int32_t position, std::int32_t count) override;
    void append(const IMemoryBlock* other) override;
    void append(const std::uint8_t* data, std::int32_t count) override;

    void serialize(IArchive& archive) override;
    // Rejects a negative or oversized count and answers false on a short read; the block
    // then holds the bytes that did arrive. Memory grows with the bytes that arrive, not
    // with the count the archive claims.
    bool deserialize(IArchive& archive) override;

protected:
    CMemoryBlockBase() = default;
    void checkCount(std::int32_t count, const char* method) const;

    std::uint8_t* data_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t size_ = 0;
};

} // namespace tavu

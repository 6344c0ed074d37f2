#pragma once
// A counted, resizable byte buffer. Sizes, capacities, positions and counts are bytes; a
// block is used by one thread at a time.
#include "tavu/ISerializable.h"

#include <cstdint>

namespace tavu {

class IMemoryBlock : public virtual ISerializable {
public:
    virtual void setCapacity(std::int32_t capacity) = 0;       // slot 0
    // Grows the capacity to at least `minimum`; never shrinks.
    virtual void reserve(std::int32_t minimum) = 0;            // slot 1
    virtual std::int32_t getCapacity() const = 0;              // slot 2
    // Bytes between the old and the new size are not cleared.
    virtual void setSize(std::int32_t size) = 0;               // slot 3
    virtual std::int32_t getSize() const = 0;                  // slot 4
    virtual void fill(std::uint8_t value) = 0;                 // slot 5
    virtual std::uint8_t* getData() = 0;                       // slot 6
    // The same pointer as getData; null while the capacity is 0.
    virtual const std::uint8_t* getConstData() const = 0;      // slot 7
    virtual void assign(const std::uint8_t* data, std::int32_t count) = 0;  // slot 8
    // Sizes differ: this size minus the other's. Else 0, or -1/+1 at the first differing
    // byte, compared unsigned.
    virtual std::int32_t compare(const IMemoryBlock* other) const = 0;     // slot 9
    virtual bool startsWith(const IMemoryBlock* prefix) const = 0;         // slot 10
    virtual void erase(std::int32_t position, std::int32_t count) = 0;     // slot 11
    virtual void append(const IMemoryBlock* other) = 0;                    // slot 12
    virtual void append(const std::uint8_t* data, std::int32_t count) = 0; // slot 13
    // Copies bytes that another object owns into a buffer of the block's own.
    virtual void ensureOwnBuffer() = 0;                                    // slot 14
};

} // namespace tavu

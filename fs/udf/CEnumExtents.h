#pragma once
// A sequence of extents of a UDF file or partition: allocation descriptors read from an
// entry, or a list built in memory. Positioned on its first extent when made.
#include <cstdint>

namespace fs::udf {

class CEnumExtents {
public:
    // A new sequence in the same state, owned by the caller.
    virtual CEnumExtents* Clone() = 0;
    // Back to the first extent.
    virtual void Reset() = 0;
    // Destroys the sequence.
    virtual void Release() = 0;
    virtual bool HasCurrent() = 0;
    // To the next extent; HasCurrent after the move.
    virtual bool MoveNext() = 0;
    // Partition reference of the current extent (-1: the medium).
    virtual std::int32_t PartitionOf() = 0;
    // First logical block of the current extent.
    virtual std::uint64_t LocationOf() = 0;
    virtual std::uint64_t EndBlock() { return LocationOf() + BlockCount(); }
    // Byte offset of the data in the extent's first block (data embedded in an entry).
    virtual std::uint64_t OffsetInBlock() = 0;
    virtual std::uint64_t LengthBytes() = 0;
    virtual std::uint64_t BlockCount() = 0;

protected:
    ~CEnumExtents() = default;
};

} // namespace fs::udf

#pragma once
// The simplest extent sequence: a list built in memory.
#include "fs/udf/CEnumExtents.h"

#include <vector>

namespace fs::udf {

class CEnumExtentsVector final : public CEnumExtents {
public:
    struct Extent {
        std::int32_t partition;
        std::uint64_t location;
        std::uint64_t length;      // bytes
        std::uint64_t blockCount;
        std::uint64_t offsetInBlock;
        friend bool operator==(const Extent&, const Extent&) = default;
    };

    CEnumExtentsVector() = default;
    virtual ~CEnumExtentsVector() = default;

    void Append(const Extent& extent) { extents_.push_back(extent); }
    const std::vector<Extent>& Extents() const { return extents_; }

    // A copy of every extent, at the first.
    CEnumExtents* Clone() override;
    void Reset() override { cursor_ = 0; }
    void Release() override { delete this; }
    bool HasCurrent() override { return cursor_ < extents_.size(); }
    bool MoveNext() override;
    // The getters read the extent at the cursor; they are called only while HasCurrent.
    std::int32_t PartitionOf() override { return current().partition; }
    std::uint64_t LocationOf() override { return current().location; }
    std::uint64_t OffsetInBlock() override { return current().offsetInBlock; }
    std::uint64_t LengthBytes() override { return current().length; }
    std::uint64_t BlockCount() override { return current().blockCount; }

private:
    const Extent& current() const;

    std::size_t cursor_ = 0;
    std::vector<Extent> extents_;
};

} // namespace fs::udf

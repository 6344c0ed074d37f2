#pragma once
// The block sources of a UDF volume: the medium (-1) and one view per partition of the
// layout, all owned by the set.
#include "fs/udf/CLayout.h"

#include <memory>
#include <vector>

namespace fs::udf {

class CPartitionSourceSet {
public:
    CPartitionSourceSet(IBlockSource* medium, const CLayout* layout, std::int32_t mainPartition);

    // -1 gives the medium; a partition index of the layout its view; anything else null.
    IBlockSource* GetSource(std::int32_t p);
    CLayout::CSource& GetMainSource() { return main_; }

private:
    IBlockSource* medium_;
    const CLayout* layout_;
    CLayout::CSource main_;
    // Made when first asked for, so that partitions added after the set have views too.
    std::vector<std::unique_ptr<CLayout::CSource>> sources_;
};

} // namespace fs::udf

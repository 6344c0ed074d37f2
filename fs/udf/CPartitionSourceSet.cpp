/*
 * Hands out block sources by partition index, building a partition's view on the first request and
 * returning the same one afterwards.
 */
#include "fs/udf/CPartitionSourceSet.h"

namespace fs::udf {

CPartitionSourceSet::CPartitionSourceSet(IBlockSource* medium, const CLayout* layout, std::int32_t mainPartition)
    : medium_(medium), layout_(layout), main_(medium, mainPartition, 0, layout)
{
}

IBlockSource* CPartitionSourceSet::GetSource(std::int32_t p)
{
    if (p == -1)
        return medium_;
    if (p < 0 || p >= layout_->GetPartitionCount())
        return nullptr;
    if (std::size_t(p) >= sources_.size())
        sources_.resize(std::size_t(p) + 1);
    if (!sources_[std::size_t(p)])
        sources_[std::size_t(p)] = std::make_unique<CLayout::CSource>(medium_, p, 1, layout_);
    return sources_[std::size_t(p)].get();
}

} // namespace fs::udf

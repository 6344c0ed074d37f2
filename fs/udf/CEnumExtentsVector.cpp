/*
 * Keeps extents in a vector behind a cursor that stops at the vector's size; past the end, reads
 * give one shared zeroed extent.
 */
#include "fs/udf/CEnumExtentsVector.h"

namespace fs::udf {

CEnumExtents* CEnumExtentsVector::Clone()
{
    auto* copy = new CEnumExtentsVector;
    copy->extents_ = extents_;
    return copy;
}

bool CEnumExtentsVector::MoveNext()
{
    if (cursor_ < extents_.size())
        ++cursor_;
    return HasCurrent();
}

const CEnumExtentsVector::Extent& CEnumExtentsVector::current() const
{
    static const Extent none{};
    return cursor_ < extents_.size() ? extents_[cursor_] : none;
}

} // namespace fs::udf

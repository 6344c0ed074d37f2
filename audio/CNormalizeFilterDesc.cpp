#include "audio/CNormalizeFilterDesc.h"

#include "audio/FilterDescBlob.h"

namespace orbx {

IBLOBProperties* CNormalizeFilterDesc::Save()
{
    const auto bytes = NormalizeBlob(targetLevel_);
    return SaveDataBlob(bytes.data(), bytes.size());
}

void CNormalizeFilterDesc::Load(IBLOBProperties* properties)
{
    if (const auto bytes = LoadDataBlob(properties, kNormalizeBlobSize))
        targetLevel_ = NormalizeBlobLevel(bytes->data(), bytes->size());
}

} // namespace orbx

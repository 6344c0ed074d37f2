#include "audio/CNormalizeFilterDesc.h"

#include "audio/FilterDescBlob.h"

#include <new>

namespace orbx {

IBLOBProperties* CNormalizeFilterDesc::Save()
{
    const auto bytes = NormalizeBlob(targetLevel_);
    return SaveDataBlob(bytes.data(), bytes.size());
}

void CNormalizeFilterDesc::Load(IBLOBProperties* properties)
{
    // Without memory for the blob's bytes the level stays as it is.
    try {
        if (const auto bytes = LoadDataBlob(properties, kNormalizeBlobSize))
            targetLevel_ = NormalizeBlobLevel(bytes->data(), bytes->size());
    } catch (const std::bad_alloc&) {
    }
}

} // namespace orbx

#include "audio/CEqualizerFilterDesc.h"

#include "audio/FilterDescBlob.h"

namespace orbx {

IBLOBProperties* CEqualizerFilterDesc::Save()
{
    const auto bytes = EqualizerBlob(equalizerData_.get());
    return SaveDataBlob(bytes.data(), bytes.size());
}

void CEqualizerFilterDesc::Load(IBLOBProperties* properties)
{
    if (const auto bytes = LoadDataBlob(properties, kEqualizerBlobSize))
        equalizerData_ = EqualizerBlobData(bytes->data(), bytes->size());
}

} // namespace orbx

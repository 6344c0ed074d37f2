#include "audio/CEqualizerFilterDesc.h"

#include "audio/FilterDescBlob.h"

#include <new>

namespace orbx {

IBLOBProperties* CEqualizerFilterDesc::Save()
{
    // Nothing is thrown out of a description's slot: without memory there is no blob set.
    try {
        const auto bytes = EqualizerBlob(equalizerData_.get());
        return SaveDataBlob(bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CEqualizerFilterDesc::Load(IBLOBProperties* properties)
{
    // Without memory for the new data the old data stay.
    try {
        if (const auto bytes = LoadDataBlob(properties, kEqualizerBlobSize))
            equalizerData_ = EqualizerBlobData(bytes->data(), bytes->size());
    } catch (const std::bad_alloc&) {
    }
}

} // namespace orbx

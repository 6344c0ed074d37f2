#pragma once
#include "tavu/CError.h"

namespace tavu {

class CInvalidVolumeIDError : public CError {
public:
    explicit CInvalidVolumeIDError(const String& volumeId) : CError(String("Invalid volume id: ") + volumeId, String("Invalid Volume ID Error")) {}
};

} // namespace tavu

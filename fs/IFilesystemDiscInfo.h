#pragma once
// What a multisession build takes from the disc it extends (its regions, recognition
// sequence, UDF sequence location and disc-information file). The volume only holds it;
// its operations belong to the file-system detection.
#include "core/IInterface.h"

namespace orbx {

class IFilesystemDiscInfo : public IInterface {
protected:
    ~IFilesystemDiscInfo() = default;
};

} // namespace orbx

#pragma once
// A volume with a UDF bridge: how its label is written as the UDF volume identifier.
#include "orbx/IVolume.h"

namespace orbx {

class IUDFVolume : public IVolume {
public:
    // The compression identifier of the label, 8 or 16.
    virtual std::uint32_t GetUDFLabelEncoding() = 0;                                 // slot 15
    virtual void SetUDFLabelEncoding(std::uint32_t encoding) = 0;                    // slot 16

protected:
    ~IUDFVolume() = default;
};

} // namespace orbx

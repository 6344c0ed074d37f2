#pragma once
// UDF identifiers: the Joliet rules with UDF's limits (127 units), always restricted, and
// characters beyond the BMP kept as their surrogate pairs.
#include "fs/CISOJolietNameConverter.h"

namespace orbx {

class CUDFNameConverter final : public CISOJolietNameConverter {
public:
    explicit CUDFNameConverter(IManager* manager)
        : CISOJolietNameConverter(manager, names::Limits{125, 127, 127, 16, 125, true, true}, true, true)
    {
    }
};

} // namespace orbx

#pragma once
// ISO 9660 Level 2 identifiers: up to 31 d-characters, ";1" on files.
#include "fs/CISOLevel1NameConverter.h"

namespace orbx {

class CISOLevel2NameConverter : public CISOLevel1NameConverter {
public:
    explicit CISOLevel2NameConverter(IManager* manager);

protected:
    CISOLevel2NameConverter(IManager* manager, const names::Limits& limits);

    // A name shorter than the whole limit stays as it is; a longer one keeps the first
    // (limit - 4) characters of its base and 4 of its extension. The extension is cut
    // before any length rule could rename it.
    std::string buildFileName(const std::string& name) override;
};

} // namespace orbx

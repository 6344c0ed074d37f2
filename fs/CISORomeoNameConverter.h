#pragma once
// Long ISO 9660 identifiers ("Romeo"): up to 128 characters, spaces and most punctuation
// kept in upper case, no version suffix.
#include "fs/CISOLevel2NameConverter.h"

namespace orbx {

class CISORomeoNameConverter : public CISOLevel2NameConverter {
public:
    explicit CISORomeoNameConverter(IManager* manager);

protected:
    CISORomeoNameConverter(IManager* manager, const names::Limits& limits);

    char mapCharacter(char c, std::size_t position, std::size_t last) override;
};

} // namespace orbx

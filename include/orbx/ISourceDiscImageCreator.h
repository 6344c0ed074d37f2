#pragma once
// A creator that works from a disc in a drive (interface 77): the discs that may serve as
// its source, the check and choice of the source.
#include "orbx/IDiscImageCreator.h"

namespace orbx {

class IAcceptableDiscTypes;
class ICDR;

class ISourceDiscImageCreator : public IDiscImageCreator {
public:
    virtual IAcceptableDiscTypes* GetSourceAcceptableDiscTypes() = 0;        // slot 18, a copy
    // False after a message with the disc type was sent and set as last error.
    virtual bool CheckSource(ICDR* disc) = 0;                                // slot 19
    // False, nothing changed, when CheckSource refuses the disc; null drops the source.
    virtual bool SetSource(ICDR* disc) = 0;                                  // slot 20
    virtual bool IsSourceDisc(ICDR* disc) = 0;                               // slot 21
    virtual ICDR* GetSource() = 0;                                           // slot 22, referenced or null

protected:
    ~ISourceDiscImageCreator() = default;
};

} // namespace orbx

#pragma once
// The kind of a file as the shell knows it: description, extensions, opening program, icon.
#include "tavu/IBase.h"
#include "tavu/IEnum.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/String.h"

namespace tavu {

class IFileType : public virtual IBase {
public:
    // An icon URI, or null.
    virtual P<IURI> getIcon() = 0;                   // slot 0
    virtual String getDescription() = 0;             // slot 1
    // Over the extensions as strings, each with its point.
    virtual P<IEnum> getExtensions() = 0;            // slot 2
    virtual String getDefaultProgramName() = 0;      // slot 3
    // Null when no program is known.
    virtual P<IURI> getDefaultProgramURI() = 0;      // slot 4
};

} // namespace tavu

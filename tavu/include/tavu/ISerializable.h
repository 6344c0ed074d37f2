#pragma once
#include "tavu/IBase.h"

namespace tavu {

class IArchive;

class ISerializable : public virtual IBase {
public:
    virtual void serialize(IArchive& archive) = 0;            // slot 0
    // False when the archive did not hold a whole, sound object.
    virtual bool deserialize(IArchive& archive) = 0;          // slot 1
};

} // namespace tavu

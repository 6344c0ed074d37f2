#pragma once
// The description of an audio filter that a track asks for (normalise, equalise) and its
// settings, as kept in an audio project. Each kind adds its setter (slot 7), getter (slot 8)
// and destructor (slot 9). Every description answers 52 and 68 with the same pointer.
#include "orbx/IFactoryOutput.h"

namespace orbx {

class IBLOBProperties;
class IString;

class IFilterDesc : public IFactoryOutput {
public:
    // The type id of the factory that made it, referenced ("audio.filter.normalize", ...).
    virtual IString* GetTypeId() = 0;                                        // slot 4
    // A new blob set with one reference, holding the settings as the blob "data"; null
    // when it cannot be made.
    virtual IBLOBProperties* Save() = 0;                                     // slot 5
    // The settings from the set's blob "data". Never fails: a blob of an unusable size
    // reads as zero bytes; without a blob "data" the settings stay as they are.
    virtual void Load(IBLOBProperties* properties) = 0;                      // slot 6

protected:
    ~IFilterDesc() = default;
};

} // namespace orbx

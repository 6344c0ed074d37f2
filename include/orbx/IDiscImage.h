#pragma once
// What sessioned and fragmented disc images have in common: the disc they continue and the
// disc type they were made for. The three objects are only stored and handed out; the image
// files write them.
#include "orbx/IInterface.h"

namespace orbx {

class IDiscImage : public IInterface {
public:
    // The identity of the disc that the image continues, with a reference, or null.
    virtual IInterface* GetBaseDiscId() = 0;                                 // slot 3
    // With a reference, or null.
    virtual IInterface* GetDiscTypeName() = 0;                               // slot 4
    // With a reference, or null.
    virtual IInterface* GetDiscCategoryName() = 0;                           // slot 5
    // False without a base disc; else whether that disc has left the drive or changed.
    virtual bool HasBaseDiscChanged() = 0;                                   // slot 6

protected:
    ~IDiscImage() = default;
};

} // namespace orbx

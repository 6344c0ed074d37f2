#pragma once
// The identifier of an ISO 9660 or Joliet entry as it is recorded, version included.
#include "orbx/IInterface.h"

namespace orbx {

class IString;

class IISOFilesystemObject : public IInterface {
public:
    // New reference; null when there is no entry.
    virtual IString* GetISOName() = 0;                                      // slot 3

protected:
    ~IISOFilesystemObject() = default;
};

} // namespace orbx

#pragma once
// A file of a CD-ROM XA volume, whose data is laid out as mode 2 sectors.
#include "orbx/IFile.h"

namespace orbx {

class IXAFile : public IFile {
public:
    virtual std::uint32_t GetXAFlags() = 0;                                  // slot 15
    virtual std::uint32_t GetXAFileNumber() = 0;                             // slot 16

protected:
    ~IXAFile() = default;
};

} // namespace orbx

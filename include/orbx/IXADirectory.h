#pragma once
// A directory of a CD-ROM XA volume: its files are XA files.
#include "orbx/IDirectory.h"

namespace orbx {

class IXAFile;

class IXADirectory : public IDirectory {
public:
    virtual IXAFile* AddXAFile(IString* name, IReadStream* data, std::uint32_t xaFlags,
                               std::uint32_t fileNumber) = 0;                // slot 20
    // A file of zeros of that size at presetSector, outside the volume's file bytes.
    virtual IXAFile* AddXAFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size,
                                       std::uint32_t xaFlags, std::uint32_t fileNumber) = 0;  // slot 21

protected:
    ~IXADirectory() = default;
};

} // namespace orbx

#pragma once
// A directory of a CD-ROM XA volume: what it makes are XA directories and XA files.
#include "fs/CISODirectory.h"

namespace orbx {

class CXADirectory final : public CISODirectory {
public:
    using CISODirectory::CISODirectory;

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IFile* AddFile(IString* name, IReadStream* data) override;               // slot 17
    IXAFile* AddXAFile(IString* name, IReadStream* data, std::uint32_t xaFlags,
                       std::uint32_t fileNumber) override;                   // slot 20
    IXAFile* AddXAFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size, std::uint32_t xaFlags,
                               std::uint32_t fileNumber) override;           // slot 21
    IFile* AddFileWithSize(IString* name, std::int32_t presetSector, std::uint64_t size) override;

protected:
    ~CXADirectory() override = default;
    CISODirectory* makeDirectory() override;
    CISOFile* makeCopy(CISONode* node) override;
};

} // namespace orbx

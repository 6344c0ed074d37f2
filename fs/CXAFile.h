#pragma once
// A file of a CD-ROM XA volume: its data is its source laid out as mode 2 sectors (a
// CXAReadStream with the file's XA flags and file number), 2336 bytes each.
#include "fs/CISOFile.h"

namespace orbx {

class CXAFile final : public CISOFile {
public:
    // wrap: the data becomes an XA stream over the source (the standalone and from-a-stream
    // forms); a copy shares its original's XA data, a size-only file keeps its zeros.
    CXAFile(CISOVolume* volume, CISODirectory* parent, Data&& data, std::uint32_t xaFlags, std::uint32_t fileNumber,
            bool wrap);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    std::uint32_t GetXAFlags() override { return xaFlags_; }                 // slot 15 of IXAFile
    std::uint32_t GetXAFileNumber() override { return fileNumber_; }         // slot 16 of IXAFile

private:
    ~CXAFile() override = default;
    std::uint32_t xaFlags_;
    std::uint32_t fileNumber_;
};

} // namespace orbx

#pragma once
// What a file's version resource, size and times tell about it.
#include "tavu/IBase.h"
#include "tavu/P.h"
#include "tavu/String.h"

#include <cstdint>

namespace tavu {

class CVersion;
class IFileTimes;

class IFileInformation : public virtual IBase {
public:
    virtual String getCompanyName() = 0;          // slot 0
    virtual String getLegalCopyright() = 0;       // slot 1
    virtual String getLegalTrademarks() = 0;      // slot 2
    virtual String getOriginalFilename() = 0;     // slot 3
    virtual String getProductName() = 0;          // slot 4
    virtual String getProductVersion() = 0;       // slot 5
    virtual String getFileDescription() = 0;      // slot 6
    virtual String getInternalName() = 0;         // slot 7
    virtual bool hasVersion() = 0;                // slot 8
    // Null when the file has no version resource.
    virtual P<CVersion> getVersion() = 0;         // slot 9
    virtual std::uint64_t getSize() = 0;          // slot 10
    virtual P<IFileTimes> getFileTimes() = 0;     // slot 11
};

} // namespace tavu

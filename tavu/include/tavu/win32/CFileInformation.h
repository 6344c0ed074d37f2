#pragma once
#include "tavu/CObject.h"
#include "tavu/IFileInformation.h"
#include "tavu/IFileTimes.h"
#include "tavu/IURI.h"
#include "tavu/P.h"
#include "tavu/win32/CFileVersion.h"

namespace tavu::win32 {

// A snapshot of one file: the eight standard texts of its version resource under the first
// translation it lists, its file version, size and times. A file without a version resource,
// or whose resource lacks the fixed part, has empty texts and no version; a missing file
// throws the file-not-found error of the size query.
class CFileInformation : public CObject, public virtual IFileInformation {
public:
    explicit CFileInformation(const IURI& file);

    // Reads the texts and the version from a block as GetFileVersionInfoW fills it.
    void readVersionBlock(const void* block, std::uint32_t size);

    String getCompanyName() override { return texts_[0]; }
    String getLegalCopyright() override { return texts_[1]; }
    String getLegalTrademarks() override { return texts_[2]; }
    String getOriginalFilename() override { return texts_[3]; }
    String getProductName() override { return texts_[4]; }
    String getProductVersion() override { return texts_[5]; }
    String getFileDescription() override { return texts_[6]; }
    String getInternalName() override { return texts_[7]; }
    bool hasVersion() override { return version_ != nullptr; }
    P<CVersion> getVersion() override { return P<CVersion>(version_.get()); }
    std::uint64_t getSize() override { return size_; }
    P<IFileTimes> getFileTimes() override { return times_; }

private:
    static constexpr int TextCount = 8;

    String texts_[TextCount];
    P<CFileVersion> version_;
    std::uint64_t size_ = 0;
    P<IFileTimes> times_;
};

} // namespace tavu::win32

#pragma once
// The node processor of the ISO 9660 step: besides the boot file it learns which naming level
// the disc's identifiers need.
#include "image/CFilesystemCopyNodeProcessor.h"

namespace orbx {

class CISONodeProcessor final : public CFilesystemCopyNodeProcessor {
public:
    using CFilesystemCopyNodeProcessor::CFilesystemCopyNodeProcessor;

    // "ISO9660-Level 1", "ISO9660-Level 2" or "Romeo" for what was seen.
    const char* filesystemName() const;

private:
    ~CISONodeProcessor() override = default;
    void observe(IFilesystemObject* object) override;

    // A file identifier without a version was seen.
    bool unversionedSeen_ = false;
    std::int32_t longestName_ = 0;
    // An identifier character other than a d-character, '.' and ';' was seen.
    bool foreignCharSeen_ = false;
};

} // namespace orbx

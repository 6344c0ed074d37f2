#pragma once
// The snapshot that the ISO 9660, Joliet and UDF cursors hand out: the base's entry with the
// byte ranges of its data and, for ISO 9660 and Joliet, the identifier as recorded.
#include "fs/CFilesystemObjectBase.h"
#include "orbx/IFilesystemObjectExtents.h"
#include "orbx/IISOFilesystemObject.h"

#include <vector>

namespace orbx {

class CFilesystemObject final : public CFilesystemObjectBase,
                                public IFilesystemObjectExtents,
                                public IISOFilesystemObject {
public:
    struct Extent {
        std::uint64_t offset;  // bytes from the container's start
        std::uint64_t length;  // bytes
        friend bool operator==(const Extent&, const Extent&) = default;
    };

    // Empty: no kind, name, locator or extent; isoName as given (the cursors give none).
    explicit CFilesystemObject(IString* isoName = nullptr);
    CFilesystemObject(Kind kind, IString* name, IReadStreamLocator* locator, std::uint64_t size,
                      const FileTimeValue& time, std::uint64_t blockSize, std::vector<Extent> extents,
                      IString* isoName);

    std::int32_t AddRef() override { return CFilesystemObjectBase::AddRef(); }
    std::int32_t Release() override { return CFilesystemObjectBase::Release(); }
    // 0 and 92 give the object, 185 its extents, 186 its identifier only when it has one.
    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;
    // Shares locator, name and identifier; copies the extents.
    IFilesystemObject* Clone() override;

    bool PrepareExtents() override { return true; }
    void ReleaseExtents() override {}
    std::uint64_t GetBlockSize() override { return blockSize_; }
    std::uint64_t GetExtentCount() override { return extents_.size(); }
    std::uint64_t GetExtentLength(std::uint64_t index) override;
    std::uint64_t GetExtentOffset(std::uint64_t index) override;

    IString* GetISOName() override;

private:
    std::uint64_t blockSize_ = 2048;
    Ref<IString> isoName_;
    std::vector<Extent> extents_;
};

} // namespace orbx

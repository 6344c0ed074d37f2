#pragma once
// What the UDF reader tells of one entry of a directory: its name and kind, and from its file
// entry the size, where the entry lies, its times and the extents of its data.
#include <cstdint>
#include <string>

namespace fs::udf {

class CEnumExtents;

class CNodeInfo {
public:
    virtual void Destroy() = 0;
    virtual std::wstring GetName() = 0;
    // All bits set when the entry cannot be opened.
    virtual std::uint64_t GetInformationLength() = 0;
    virtual std::uint64_t GetBlockCount() = 0;
    virtual std::int32_t GetPartitionIndex() = 0;
    virtual std::uint64_t GetLocation() = 0;
    // 12-byte ECMA-167 timestamps, all zero when the entry cannot be opened; valid while the
    // entry stays current.
    virtual const std::uint8_t* GetModificationTimePtr() = 0;
    virtual const std::uint8_t* GetAccessTimePtr() = 0;
    virtual const std::uint8_t* GetAttributeTimePtr() = 0;
    // The extents of the data, owned by the caller; null when the entry cannot be opened.
    virtual CEnumExtents* EnumAllocationDescriptors() = 0;
    virtual bool IsDirectory() = 0;

protected:
    ~CNodeInfo() = default;
};

} // namespace fs::udf

#pragma once
// The metadata file of a UDF volume as the layout reads it once, when its metadata
// partition is added.
namespace fs::udf {

class CEnumExtents;
class CPartitionSourceSet;

class IMetadataFile {
public:
    // The allocation descriptors of the metadata file, owned by the caller; null when it
    // has none.
    virtual CEnumExtents* GetAllocationDescriptors(CPartitionSourceSet& sources) = 0;
    // Called once, after the descriptors were read.
    virtual void Release() = 0;

protected:
    ~IMetadataFile() = default;
};

} // namespace fs::udf

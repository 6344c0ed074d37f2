#pragma once
// Where the data of a file-system object lies in its container: byte ranges that, read in
// order, give the object's bytes.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IFilesystemObjectExtents : public IInterface {
public:
    // Must answer true before the extents are asked for.
    virtual bool PrepareExtents() = 0;                                      // slot 3
    virtual void ReleaseExtents() = 0;                                      // slot 4
    virtual std::uint64_t GetBlockSize() = 0;                               // slot 5
    virtual std::uint64_t GetExtentCount() = 0;                             // slot 6
    // Bytes of the extent; 0 for an index past the last.
    virtual std::uint64_t GetExtentLength(std::uint64_t index) = 0;         // slot 7
    // Byte offset of the extent in the container; 0 for an index past the last.
    virtual std::uint64_t GetExtentOffset(std::uint64_t index) = 0;         // slot 8

protected:
    ~IFilesystemObjectExtents() = default;
};

} // namespace orbx

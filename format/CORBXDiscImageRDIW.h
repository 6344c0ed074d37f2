#pragma once
// The reordering writer whose store is the "DATA" chunk of a disc-image file in the session
// form: byte 0 of the chunk holds the block at (first address - first pregap), the first
// block of session 0's data stream.
#include "format/CReorderingFragmentedDiscImageWriteHelper.h"

namespace chf {
class IStream;
}

namespace orbx {

class CORBXDiscImageRDIW final : public CReorderingFragmentedDiscImageWriteHelper {
public:
    // Takes a reference on the chunk, which should be empty.
    CORBXDiscImageRDIW(IBufferingFragmentedDiscImage* source, IStatusDevice* sd, chf::IStream* data,
                       std::int64_t firstAddress, std::int64_t firstPregap);
    ~CORBXDiscImageRDIW() override;

private:
    // Each answers false instead of letting a chunk failure through, and refuses positions
    // below the chunk's first block.
    bool EnsureSize(std::int64_t end) override;
    bool Seek(std::int64_t position) override;
    bool Write(const void* data, std::uint64_t length) override;

    chf::IStream* data_;
    std::int64_t byteBase_;
};

} // namespace orbx

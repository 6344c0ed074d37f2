/*
 * Turns the writer's byte positions, block address times block size, into positions within a chunk
 * by taking byteBase_ off them. What the chunk throws while it is grown, sought or written becomes
 * a false answer, because the caller is a worker thread's routine with no handler of its own.
 */
#include "format/CORBXDiscImageRDIW.h"

#include "chf/IStream.h"

namespace orbx {

// With first address 0, a first pregap of 150 and 2352-byte blocks, byteBase_ is -352800, which
// puts block -150 at byte 0.
CORBXDiscImageRDIW::CORBXDiscImageRDIW(IBufferingFragmentedDiscImage* source, IStatusDevice* sd, chf::IStream* data,
                                       std::int64_t firstAddress, std::int64_t firstPregap)
    : CReorderingFragmentedDiscImageWriteHelper(source, sd), data_(data),
      byteBase_((firstAddress - firstPregap) * blockSize())
{
    data_->addRef();
}

CORBXDiscImageRDIW::~CORBXDiscImageRDIW()
{
    try {
        data_->release();
    } catch (...) {
    }
}

bool CORBXDiscImageRDIW::EnsureSize(std::int64_t end)
{
    const std::int64_t relativeEnd = end - byteBase_;
    if (relativeEnd < 0)
        return false;
    try {
        const std::int64_t size = data_->size();
        if (relativeEnd > size) {
            data_->seek(size);
            data_->insertSpace(relativeEnd - size);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CORBXDiscImageRDIW::Seek(std::int64_t position)
{
    const std::int64_t relative = position - byteBase_;
    if (relative < 0)
        return false;
    try {
        data_->seek(relative);
        return true;
    } catch (...) {
        return false;
    }
}

bool CORBXDiscImageRDIW::Write(const void* data, std::uint64_t length)
{
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        while (length) {
            // The chunk's write takes a signed 32-bit length, so a longer one goes in pieces of at
            // most 0x40000000 bytes.
            const std::uint64_t piece = length < 0x40000000u ? length : 0x40000000u;
            data_->write(bytes, static_cast<std::int32_t>(piece));
            bytes += piece;
            length -= piece;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orbx

#include "stream/CBufferReadStream.h"

#include "stream/StreamStatusDevice.h"

#include <algorithm>
#include <cstring>

namespace orbx {

CBufferReadStream::CBufferReadStream(IStatusDevice* sd, const void* data, std::uint32_t size, BufferRelease release)
    : statusDevice_(holdStatusDevice(sd)), data_(static_cast<const unsigned char*>(data)), size_(data ? size : 0),
      release_(release)
{
}

CBufferReadStream::~CBufferReadStream()
{
    if (release_)
        release_(data_);
}

std::uint32_t CBufferReadStream::Read(void* buffer, std::uint32_t length)
{
    std::uint32_t n = std::min(length, size_ - position_);
    if (n)
        std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return n;
}

std::uint32_t CBufferReadStream::ReadSome(void* buffer, std::uint32_t length) { return Read(buffer, length); }
bool CBufferReadStream::IsEOF() { return position_ == size_; }
bool CBufferReadStream::HasFailed() { return false; }
std::uint64_t CBufferReadStream::GetPosition() { return position_; }
void* CBufferReadStream::QuerySource(std::int32_t) { return nullptr; }

bool CBufferReadStream::ReadExact(void* buffer, std::uint32_t length)
{
    if (length > size_ - position_)
        return false;
    return Read(buffer, length) == length;
}

bool CBufferReadStream::Skip(std::uint32_t length)
{
    if (length > size_ - position_)
        return false;
    position_ += length;
    return true;
}

std::uint64_t CBufferReadStream::GetSize() { return size_; }

bool CBufferReadStream::Rewind()
{
    position_ = 0;
    return true;
}

bool CBufferReadStream::IsReadable() { return true; }

} // namespace orbx

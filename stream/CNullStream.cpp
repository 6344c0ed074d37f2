#include "stream/CNullStream.h"

#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <cstring>
#include <limits>

namespace orbx {

namespace {

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

} // namespace

CNullStream::CNullStream(IStatusDevice* sd, std::uint64_t a, std::uint64_t b)
    : statusDevice_(holdStatusDevice(sd)), size_(saturatingProduct(a, b))
{
}

std::uint32_t CNullStream::Read(void* buffer, std::uint32_t length)
{
    std::uint64_t remaining = size_ - position_;
    if (length > remaining)
        length = static_cast<std::uint32_t>(remaining);
    if (length)
        std::memset(buffer, 0, length);
    position_ += length;
    return length;
}

std::uint32_t CNullStream::ReadSome(void* buffer, std::uint32_t length) { return Read(buffer, length); }
bool CNullStream::IsEOF() { return position_ == size_; }
bool CNullStream::HasFailed() { return false; }
std::uint64_t CNullStream::GetPosition() { return position_; }
void* CNullStream::QuerySource(std::int32_t) { return nullptr; }

bool CNullStream::ReadExact(void* buffer, std::uint32_t length)
{
    if (!fits(length)) {
        reportPastTheEnd(statusDevice_.get());
        return false;
    }
    return Read(buffer, length) == length;
}

bool CNullStream::Skip(std::uint32_t length)
{
    if (!fits(length)) {
        reportPastTheEnd(statusDevice_.get());
        return false;
    }
    position_ += length;
    return true;
}

std::uint64_t CNullStream::GetSize() { return size_; }

bool CNullStream::Rewind()
{
    position_ = 0;
    return true;
}

bool CNullStream::IsReadable() { return true; }

} // namespace orbx
